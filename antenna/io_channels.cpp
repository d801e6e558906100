// The I/O layer's channels: the channel table, raw record input and output,
// the end of the program, sequential text files, binary files of fixed-length
// records and the in-process test redirection.  See io.h.
#include "io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_detail.h"

namespace io {

// The search is for the last character that is not a blank, so leading and inner blanks stay: " A
// B  " gives " A B". A blank or empty text has no such character and gives "". Tabs are not
// trimmed.
std::string trimmed(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

namespace detail {

// The table is created once and never destroyed, so it is still there for the
// exit handler whatever the order of static destruction.
std::map<int, std::unique_ptr<Channel>>& channels() {
    static auto* table = new std::map<int, std::unique_ptr<Channel>>();
    return *table;
}


// Allocated once and never destroyed, as the channel table is, because console output can still be
// asked for while static objects are being destroyed.
TestConsole& test_state() {
    static auto* state = new TestConsole();
    return *state;
}

// The text of the last prompt still standing on the console line. write_prompt replaces it, and a
// full record written to channel 6 empties it, as do test_begin and test_end.
std::string& pending_prompt() {
    static auto* prompt = new std::string();
    return *prompt;
}

bool g_exit_handler_registered = false;

// Runs at process exit. After fatal() or stop() the table is already empty, so this second
// close_all() finds no channel left to close.
void exit_handler() { close_all(); }

// Both open routines call this first. The flag keeps the handler to one registration however many
// files are opened.
void ensure_exit_handler() {
    if (!g_exit_handler_registered) {
        g_exit_handler_registered = true;
        std::atexit(exit_handler);
    }
}

// Names a channel for error messages, such as "channel 12 (file data.txt)". The result is a string
// of its own, so it stays valid when fatal() then closes the channel.
std::string channel_label(int channel) {
    if (channel == KEYBOARD) return "channel 5 (keyboard)";
    if (channel == CONSOLE) return "channel 6 (console)";
    std::string label = "channel " + std::to_string(channel);
    auto it = channels().find(channel);
    if (it != channels().end() && !it->second->name.empty()) label += " (file " + it->second->name + ")";
    return label;
}

// The last channel looked up: the engine reads one record file thousands of
// times in a row.  Reset whenever the table changes.
int g_cached_number = -1;
Channel* g_cached = nullptr;

void forget_cache() {
    g_cached_number = -1;
    g_cached = nullptr;
}

// Returns null for a channel that is not open, which includes 5 and 6, since the open routines
// refuse them. A miss is not cached. The cached pointer aims at the heap object owned by the
// table, so each erase or replacement must be followed by forget_cache(), or the next lookup could
// return a destroyed Channel.
Channel* find(int channel) {
    if (g_cached != nullptr && channel == g_cached_number) return g_cached;
    auto it = channels().find(channel);
    if (it == channels().end()) return nullptr;
    g_cached_number = channel;
    g_cached = it->second.get();
    return g_cached;
}

// Text channels hold a stdio stream and record files a bare descriptor. Each handle is reset after
// closing, so a second call on the same channel does nothing.
void close_channel(Channel& ch) {
    if (ch.file != nullptr) {
        std::fclose(ch.file);
        ch.file = nullptr;
    }
    if (ch.fd >= 0) {
        ::close(ch.fd);
        // The close above needs its global qualifier: an unqualified call would find io::close,
        // which takes a channel number and not a descriptor.
        ch.fd = -1;
    }
}

// Empties the whole table. Records still held back by hold() are dropped here with their channels,
// and each Channel pointer or reference obtained earlier becomes invalid.
void close_all() {
    std::fflush(stdout);
    for (auto& entry : channels()) close_channel(*entry.second);
    channels().clear();
    forget_cache();
    std::fflush(stdout);
    std::fflush(stderr);
}


// Looks up a channel that must be an open text file; `what` opens the error message ("Read",
// "Write", "Hold"). The reference holds until the channel is closed or reopened.
Channel& text_channel(int channel, const char* what) {
    Channel* ch = find(channel);
    if (ch == nullptr) fatal(std::string(what) + " on channel " + std::to_string(channel) + ", which is not open");
    if (ch->kind != Kind::Text)
        fatal(std::string(what) + " on " + channel_label(channel) + ", which is a record file, not a text file");
    return *ch;
}

// The counterpart of text_channel for record files. It keeps the byte-image routines away from
// channels that have a stream and no image.
Channel& direct_channel(int channel, const char* what) {
    Channel* ch = find(channel);
    if (ch == nullptr) fatal(std::string(what) + " on channel " + std::to_string(channel) + ", which is not open");
    if (ch->kind != Kind::Direct)
        fatal(std::string(what) + " on " + channel_label(channel) + ", which is a text file, not a record file");
    return *ch;
}

// The text channel for a write.  A sequential file ends after the last record
// written: the first write after reads (or after opening) cuts the file at the
// present position.
Channel& writable_text_channel(int channel) {
    Channel& ch = text_channel(channel, "Write");
    if (!ch.writable) fatal("Write on " + channel_label(channel) + ", which is read-only");
    if (!ch.writing) {
        // ftell gives the logical position, not how far stdio has read ahead. With three 10-byte
        // records and one of them read, pos is 10, so the file is cut to 10 bytes and the new
        // record starts there. On a stream that cannot seek, pos is -1 and the cut is skipped.
        long pos = std::ftell(ch.file);
        std::fflush(ch.file);
        if (pos >= 0) {
            if (::ftruncate(fileno(ch.file), pos) != 0)
                fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
            // C requires a positioning call when an update stream turns from reading to writing.
            std::fseek(ch.file, pos, SEEK_SET);
        }
        // Later writes skip the cut until read_record clears this flag.
        ch.writing = true;
    }
    return ch;
}

// ---------------------------------------------------------------------------
// Raw record input and output
// ---------------------------------------------------------------------------

void console_write(const std::string& text) {
    TestConsole& t = test_state();
    if (t.active) {
        t.console += text;
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

// One line from a stream: false at the end of input with nothing read.
bool read_line(std::FILE* f, std::string& line) {
    line.clear();
    int c = 0;
    // Tells a blank line from the end of input: "\n" sets it and returns true with an empty line,
    // while an immediate EOF returns false. A last line without a line end still counts as a
    // record.
    bool any = false;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The test branch follows the same rules as read_line: "a\nb" yields "a", then "b", then false,
// and "a\n" yields "a", then false.
bool keyboard_line(std::string& line) {
    TestConsole& t = test_state();
    if (t.active) {
        line.clear();
        if (t.keyboard_pos >= t.keyboard.size()) return false;
        std::size_t nl = t.keyboard.find('\n', t.keyboard_pos);
        if (nl == std::string::npos) {
            line = t.keyboard.substr(t.keyboard_pos);
            t.keyboard_pos = t.keyboard.size();
        } else {
            line = t.keyboard.substr(t.keyboard_pos, nl - t.keyboard_pos);
            t.keyboard_pos = nl + 1;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    // What was written to the console must be visible before the user types.
    std::fflush(stdout);
    return read_line(stdin, line);
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// Ending the program
// ---------------------------------------------------------------------------

void flush_all() {
    std::fflush(stdout);
    for (auto& entry : channels())
        if (entry.second->file != nullptr) std::fflush(entry.second->file);
}

namespace {
// Read by fatal() and stop() after the channels are closed; true makes them throw ProgramEnd
// instead of exiting.
bool g_end_throws = false;
}  // namespace

void end_by_throwing(bool on) { g_end_throws = on; }

void fatal(const std::string& message) {
    // Closing comes first, so the files are complete whichever way the function ends. The caller
    // has already built the message, so it can name channels that are gone by now.
    close_all();
    if (g_end_throws) throw ProgramEnd{2, message};
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(2);
}

void stop(int status) {
    close_all();
    if (g_end_throws) throw ProgramEnd{status, ""};
    std::exit(status);
}

// ---------------------------------------------------------------------------
// Sequential text files
// ---------------------------------------------------------------------------

void open_text(int channel, const std::string& name, TextOpen how, LineEnd ends) {
    ensure_exit_handler();
    if (channel == KEYBOARD || channel == CONSOLE)
        fatal("Channel " + std::to_string(channel) + " is the console and cannot be opened on a file");
    std::string path = trimmed(name);
    // Closing before opening writes out buffered records, so a file reopened on its own channel is
    // read with everything written to it. The channel is closed even when the name then proves
    // blank.
    close(channel);
    if (path.empty()) fatal("No file name given for channel " + std::to_string(channel));
    // A directory opens for reading on some systems and then reads as an
    // empty file: say what it is instead.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        fatal("Cannot open file " + path + " on channel " + std::to_string(channel) + ": it is a directory");
    auto ch = std::make_unique<Channel>();
    ch->kind = Kind::Text;
    ch->name = path;
    ch->ends = ends;
    std::FILE* f = nullptr;
    switch (how) {
        case TextOpen::Existing:
            // Opened for update, not just reading, so that a later write is possible; this mode
            // does not truncate.
            f = std::fopen(path.c_str(), "r+b");
            if (f == nullptr && errno != ENOENT) {
                // The file may exist but refuse writing, so reading alone is tried. If that fails
                // too, errno describes this second attempt in the message below.
                f = std::fopen(path.c_str(), "rb");
                ch->writable = false;
            }
            if (f == nullptr && errno == ENOENT) fatal("File not found: " + path + " (channel " + std::to_string(channel) + ")");
            break;
        case TextOpen::ReadOrCreate:
            f = std::fopen(path.c_str(), "r+b");
            // "w+b" truncates, so it is used here only after ENOENT has shown that there is no
            // file to lose.
            if (f == nullptr && errno == ENOENT) f = std::fopen(path.c_str(), "w+b");
            if (f == nullptr && errno == EACCES) {
                f = std::fopen(path.c_str(), "rb");
                ch->writable = false;
            }
            break;
        case TextOpen::Rewrite:
            f = std::fopen(path.c_str(), "w+b");
            break;
    }
    if (f == nullptr)
        fatal("Cannot open file " + path + " on channel " + std::to_string(channel) + ": " + std::strerror(errno));
    ch->file = f;
    // The channel enters the table only after a successful open, so a failed one leaves no
    // half-built entry behind.
    channels()[channel] = std::move(ch);
    forget_cache();
    note_file(path, how == TextOpen::Existing ? FileUse::Read : FileUse::Opened);
}

void close(int channel) {
    auto it = channels().find(channel);
    if (it == channels().end()) return;
    close_channel(*it->second);
    channels().erase(it);
    forget_cache();
}

bool is_open(int channel) { return find(channel) != nullptr; }

std::string channel_name(int channel) {
    Channel* ch = find(channel);
    return ch == nullptr ? std::string() : ch->name;
}

bool names_open_file(const std::string& name, int except_channel) {
    std::string path = trimmed(name);
    if (path.empty()) return false;
    struct stat wanted {};
    // A file that does not exist has no inode to compare; then the spelling of the name alone
    // decides.
    bool have_wanted = ::stat(path.c_str(), &wanted) == 0;
    for (auto& entry : channels()) {
        if (except_channel != 0 && entry.first == except_channel) continue;
        const Channel& ch = *entry.second;
        if (ch.name == path) return true;
        if (have_wanted) {
            struct stat st {};
            // The identity is taken from the open handle, not from the stored name, so another
            // path or a link to the same file still matches.
            int fd = ch.file != nullptr ? fileno(ch.file) : ch.fd;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
                return true;
        }
    }
    return false;
}

void write_record(int channel, const std::string& text) {
    if (channel == CONSOLE) {
        // A full line ends the prompt, so it is no longer the one to repeat.
        pending_prompt().clear();
        console_write(text + "\n");
        return;
    }
    if (channel == KEYBOARD) fatal("Write on channel 5, the keyboard");
    Channel* held = find(channel);
    // Tested before writable_text_channel, because that call could already cut the file. Held text
    // gets its line ends here and is later written unchanged.
    if (held != nullptr && held->holding) {
        held->held += text + (held->ends == LineEnd::CRLF ? "\r\n" : "\n");
        return;
    }
    Channel& ch = writable_text_channel(channel);
    std::string record = text + (ch.ends == LineEnd::CRLF ? "\r\n" : "\n");
    if (std::fwrite(record.data(), 1, record.size(), ch.file) != record.size())
        fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
}

// Calling this again while holding keeps the records already held. Channels 5 and 6 are not in the
// table, so holding them is fatal.
void hold(int channel) {
    Channel& ch = text_channel(channel, "Hold");
    ch.holding = true;
}

void release(int channel) {
    Channel* ch = find(channel);
    if (ch == nullptr || !ch->holding) return;
    ch->holding = false;
    std::string records;
    // The swap empties the channel's store before writing, so the same records cannot be released
    // twice.
    records.swap(ch->held);
    // With nothing held the file must stay untouched: going on would let writable_text_channel cut
    // it at the present position.
    if (records.empty()) return;
    Channel& w = writable_text_channel(channel);
    if (std::fwrite(records.data(), 1, records.size(), w.file) != records.size())
        fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
}

// Ends the holding as well as dropping the text, so the next write_record goes to the file again.
void discard(int channel) {
    Channel* ch = find(channel);
    if (ch == nullptr) return;
    ch->holding = false;
    ch->held.clear();
}

void write_prompt(int channel, const std::string& text) {
    if (channel == CONSOLE) {
        pending_prompt() = text;
        console_write(text);
        // A prompt has no line end, so a line-buffered stdout would not show it without this
        // flush.
        if (!test_state().active) std::fflush(stdout);
        return;
    }
    if (channel == KEYBOARD) fatal("Write on channel 5, the keyboard");
    Channel& ch = writable_text_channel(channel);
    std::fwrite(text.data(), 1, text.size(), ch.file);
    std::fflush(ch.file);
}

bool read_record(int channel, std::string& line) {
    if (channel == KEYBOARD) return keyboard_line(line);
    if (channel == CONSOLE) fatal("Read on channel 6, the console");
    Channel& ch = text_channel(channel, "Read");
    // Turning from writing to reading needs a flush and a positioning call in C; the seek by 0
    // does not move. Clearing the flag makes the next write cut the file at its position again.
    if (ch.writing) {
        std::fflush(ch.file);
        std::fseek(ch.file, 0, SEEK_CUR);
        ch.writing = false;
    }
    if (!read_line(ch.file, line)) return false;
    ++ch.records_read;
    return true;
}

std::string read_text(int channel, int width) {
    std::string line;
    if (!read_record(channel, line)) fatal("End of file reading a text from " + channel_label(channel));
    std::size_t w = static_cast<std::size_t>(width > 0 ? width : 0);
    if (line.size() > w) line.resize(w);
    // The cut above ensures line.size() <= w, so the subtraction cannot wrap. With width 5, "AB"
    // becomes "AB   " and "ABCDEFG" becomes "ABCDE". A width of 0 or less gives "".
    line.append(w - line.size(), ' ');
    return line;
}

// ---------------------------------------------------------------------------
// Binary files of fixed-length records
// ---------------------------------------------------------------------------

void open_direct(int channel, const std::string& name, std::size_t record_bytes) {
    ensure_exit_handler();
    if (channel == KEYBOARD || channel == CONSOLE)
        fatal("Channel " + std::to_string(channel) + " is the console and cannot be opened on a file");
    if (record_bytes == 0) fatal("Record length 0 for channel " + std::to_string(channel));
    std::string path = trimmed(name);
    close(channel);
    if (path.empty()) fatal("No file name given for channel " + std::to_string(channel));
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0)
        fatal("Cannot open file " + path + " on channel " + std::to_string(channel) + ": " + std::strerror(errno));
    auto ch = std::make_unique<Channel>();
    ch->kind = Kind::Direct;
    ch->name = path;
    ch->fd = fd;
    ch->record_bytes = record_bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) fatal("Cannot read file " + path + ": " + std::strerror(errno));
    ch->device = st.st_dev;
    ch->inode = st.st_ino;
    // Channels open on the same file share one image, so a record written through one is seen at
    // once by reads through the other. The image is plain bytes, so their record lengths may
    // differ.
    for (auto& entry : channels()) {
        const Channel& other = *entry.second;
        if (other.kind == Kind::Direct && other.device == st.st_dev && other.inode == st.st_ino)
            ch->shared_image = other.shared_image;
    }
    // An empty file still has a non-null image, so this tests for sharing, not for contents.
    if (!ch->shared_image) {
        ch->shared_image = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(st.st_size));
        std::vector<unsigned char>& image = ch->image();
        std::size_t got = 0;
        // pread may return fewer bytes than asked, so the loop goes on from `got`. An interrupted
        // call is repeated; an end of file before the expected size is fatal.
        while (got < image.size()) {
            ssize_t n = ::pread(fd, image.data() + got, image.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fatal("Cannot read file " + path + ": " + std::strerror(errno));
            got += static_cast<std::size_t>(n);
        }
    }
    channels()[channel] = std::move(ch);
    forget_cache();
    note_file(path, FileUse::Opened);
}

void write_direct(int channel, long record, const void* bytes) {
    Channel& ch = direct_channel(channel, "Record write");
    if (record < 1)
        fatal("Record number " + std::to_string(record) + " written on " + channel_label(channel) +
              " (records start at 1)");
    std::size_t offset = static_cast<std::size_t>(record - 1) * ch.record_bytes;
    std::vector<unsigned char>& image = ch.image();
    // Writing past the end fills the gap with zeros. With 4-byte records, record 3 starts at
    // offset 8 and an empty image grows to 12 bytes. The file's gap also reads as zeros, so memory
    // and disk agree.
    if (image.size() < offset + ch.record_bytes) image.resize(offset + ch.record_bytes, 0);
    std::memcpy(image.data() + offset, bytes, ch.record_bytes);
    std::size_t done = 0;
    // pwrite may accept part of the record; the loop sends the rest from where it stopped.
    while (done < ch.record_bytes) {
        ssize_t n = ::pwrite(ch.fd, image.data() + offset + done, ch.record_bytes - done,
                             static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fatal("Cannot write " + channel_label(channel) + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

// Served from the image without touching the file. A record number below 1 returns false here,
// whereas write_direct ends the program.
bool read_direct(int channel, long record, void* bytes) {
    Channel& ch = direct_channel(channel, "Record read");
    if (record < 1) return false;
    std::size_t offset = static_cast<std::size_t>(record - 1) * ch.record_bytes;
    const std::vector<unsigned char>& image = ch.image();
    // A partial record at the end does not count: in 10 bytes of 4-byte records, record 3 would
    // need 12 bytes and is refused, and direct_records gives 2.
    if (offset + ch.record_bytes > image.size()) return false;
    std::memcpy(bytes, image.data() + offset, ch.record_bytes);
    return true;
}

long direct_records(int channel) {
    Channel& ch = direct_channel(channel, "Record count");
    return static_cast<long>(ch.image().size() / ch.record_bytes);
}

// Shifting the unsigned value makes the byte order independent of the machine: -2 is stored as FE
// FF FF FF.
void put_i32(unsigned char* at, std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFFu);
}

// Copies the bit pattern, not the numeric value: 1.0f is 3F800000 in hex and is stored as 00 00 80
// 3F.
void put_f32(unsigned char* at, float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    put_i32(at, static_cast<std::int32_t>(u));
}

// Each byte is widened to unsigned before the shift, so a top byte of 80 hex or more does not
// overflow a signed int.
std::int32_t get_i32(const unsigned char* at) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(at[k]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

float get_f32(const unsigned char* at) {
    std::uint32_t u = static_cast<std::uint32_t>(get_i32(at));
    float v = 0.0f;
    std::memcpy(&v, &u, 4);
    return v;
}

void put_i16(unsigned char* at, std::int16_t v) {
    std::uint16_t u = static_cast<std::uint16_t>(v);
    at[0] = static_cast<unsigned char>(u & 0xFFu);
    at[1] = static_cast<unsigned char>((u >> 8) & 0xFFu);
}

// The detour through 16 unsigned bits restores the sign: FE FF gives FFFE, which is -2.
std::int16_t get_i16(const unsigned char* at) {
    std::uint16_t u = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    return static_cast<std::int16_t>(u);
}

// ---------------------------------------------------------------------------
// Testing support
// ---------------------------------------------------------------------------

void test_begin(const std::string& keyboard_text) {
    // Closes the files and flushes the real stdout before the redirection takes effect.
    close_all();
    TestConsole& t = test_state();
    t.active = true;
    t.keyboard = keyboard_text;
    t.keyboard_pos = 0;
    t.console.clear();
    pending_prompt().clear();
    forget_files();
}

// Returns a copy and leaves the buffer as it is, so repeated calls return the text from the start
// of the test.
std::string test_console() { return test_state().console; }

// Clears the captured output too, so test_console() must be called before this.
void test_end() {
    close_all();
    TestConsole& t = test_state();
    t.active = false;
    t.keyboard.clear();
    t.keyboard_pos = 0;
    t.console.clear();
    pending_prompt().clear();
    forget_files();
}

}  // namespace io
