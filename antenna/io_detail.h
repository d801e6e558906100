// Inside the I/O layer: the channel table and the raw record input and
// output that its parts share (channels and record files, list-directed
// reading, the formatter, the pause).  Not for use outside the layer.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "io.h"

namespace io::detail {

enum class Kind { Text, Direct };

struct Channel {
    Kind kind = Kind::Text;
    std::string name;

    // Text files.
    std::FILE* file = nullptr;
    LineEnd ends = LineEnd::LF;
    bool writable = true;
    bool writing = false;  // last operation was a write (the file ends at the position)
    long records_read = 0;  // records read so far (the number of the last one)
    // Records held back (io::hold) until released or discarded.
    bool holding = false;
    std::string held;

    // Record files: the whole file image, kept in step with the file.  Two
    // channels open on the same file share one image, so each sees the
    // other's writes as the file itself would show them.
    int fd = -1;
    std::size_t record_bytes = 0;
    std::shared_ptr<std::vector<unsigned char>> shared_image;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<unsigned char>& image() { return *shared_image; }
};

// The table of open channels (created once, never destroyed, so that it is
// still there for the exit handler whatever the order of static destruction).
std::map<int, std::unique_ptr<Channel>>& channels();

// In-process test redirection of the keyboard and the console.
struct TestConsole {
    bool active = false;
    std::string keyboard;
    std::size_t keyboard_pos = 0;
    std::string console;
};

TestConsole& test_state();

// The prompt last written to the console and not yet followed by a line:
// the question a keyboard answer that does not convert is asked again with.
std::string& pending_prompt();

void ensure_exit_handler();
std::string channel_label(int channel);
void forget_cache();
Channel* find(int channel);
void close_channel(Channel& ch);
void close_all();
Channel& text_channel(int channel, const char* what);
Channel& direct_channel(int channel, const char* what);
// The text channel for a write: a sequential file ends after the last record
// written, so the first write after reads (or after opening) cuts the file.
Channel& writable_text_channel(int channel);

// The console (or the test's console buffer), and one line of input from a
// stream or from the keyboard (or the test's keyboard text); false at the
// end of input with nothing read.
void console_write(const std::string& text);
bool read_line(std::FILE* f, std::string& line);
bool keyboard_line(std::string& line);

// One value as a free-format record writes it, without the leading blank.
std::string free_value(const ListValue& v);

}  // namespace io::detail
