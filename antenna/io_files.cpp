// The I/O layer's notes of the files of the run and the one comparison of
// two file names by the file they lead to.  See io.h.
#include "io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace io {

namespace {

namespace fs = std::filesystem;

// The absolute form of a name that need not exist: the folders that exist
// with their links resolved, the rest as written, and a final component that
// is a dangling symbolic link followed to the file it would create.
fs::path absolute_form(const std::string& name) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec);
    if (ec) p = fs::absolute(name, ec).lexically_normal();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = fs::weakly_canonical(target.is_absolute() ? target : p.parent_path() / target, ec);
        if (ec) break;
    }
    return p;
}

struct Note {
    std::string name;      // as given, for the messages
    std::string absolute;  // absolute form when noted
    FileUse use = FileUse::Opened;
    std::string role;
};

std::vector<Note>& notes() {
    static auto* list = new std::vector<Note>();
    return *list;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    const std::string pa = trimmed(a), pb = trimmed(b);
    if (pa.empty() || pb.empty()) return false;
    struct stat sa {}, sb {};
    const bool ea = ::stat(pa.c_str(), &sa) == 0, eb = ::stat(pb.c_str(), &sb) == 0;
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb) return false;
    return absolute_form(pa) == absolute_form(pb);
}

void note_file(const std::string& name, FileUse use, const std::string& role) {
    const std::string path = trimmed(name);
    if (path.empty()) return;
    const std::string absolute = absolute_form(path).string();
    for (Note& n : notes()) {
        if (n.absolute != absolute) continue;
        // A file the run reads stays read, whatever it was before (an
        // output of an earlier pass read back as an input), unless it is
        // one of the program's own.
        if (use == FileUse::Read && n.use != FileUse::Own) n.use = FileUse::Read;
        return;
    }
    notes().push_back(Note{path, absolute, use, role});
}

bool noted(const std::string& name, FileUse use) {
    for (const Note& n : notes())
        if (n.use == use && same_file(n.absolute, name)) return true;
    return false;
}

std::string output_clash(const std::string& name, const std::string& role, int own_channel) {
    const std::string path = trimmed(name);
    if (path.empty()) return "";
    if (names_open_file(path, own_channel)) return "the program has that file open already";
    // The strongest reason first: an own output, then a file read.
    for (FileUse use : {FileUse::Own, FileUse::Read, FileUse::Output, FileUse::Opened}) {
        for (const Note& n : notes()) {
            if (n.use != use || !same_file(n.absolute, path)) continue;
            switch (use) {
                case FileUse::Own: return "the program writes that file itself";
                case FileUse::Read: return "the program reads that file";
                case FileUse::Output:
                    if (n.role != role) return "it is the " + n.role + " of this run";
                    break;
                case FileUse::Opened: {
                    // The output of this question opened before is named again.
                    bool own = false;
                    for (const Note& o : notes())
                        own = own || (o.use == FileUse::Output && o.role == role && same_file(o.absolute, path));
                    if (!own) return "the program uses that file in this run";
                    break;
                }
            }
        }
    }
    return "";
}

std::string cannot_write(const std::string& name) {
    const std::string path = trimmed(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "it is a folder";
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return std::string("it cannot be written (") + std::strerror(errno) + ")";
        ::close(fd);
        return "";
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        const int err = errno;
        const fs::path folder = fs::path(path).parent_path();
        std::error_code ec;
        if (err == ENOENT && !folder.empty() && !fs::is_directory(folder, ec))
            return "its folder " + folder.string() + " does not exist";
        return std::string("it cannot be made (") + std::strerror(err) + ")";
    }
    ::close(fd);
    ::unlink(path.c_str());
    return "";
}

void forget_files() { notes().clear(); }

}  // namespace io
