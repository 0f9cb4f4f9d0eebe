#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Where a save store keeps its record files: the one part of the store that talks to the
// operating system. Files are named "<root>.json" by the store and never hold a path separator.
// Reads run on the frame thread, writes and removals on the store's writer thread.
class RecordFolder {
public:
    // Why an operation failed, as far as the store needs to tell failures apart in its log.
    enum class Fault { None, ReadOnly, Full, Denied, NotAFile, Gone, Taken, Other };
    struct Status {
        Fault fault = Fault::None;
        std::string reason;  // the operating system's words, for the log
        explicit operator bool() const { return fault == Fault::None; }
    };
    struct ReadResult {
        enum class Kind { Missing, Read, TooLarge, Unreadable } kind = Kind::Missing;
        std::string text;
        Status status;  // for Unreadable
    };

    virtual ~RecordFolder() = default;
    // The folder, for messages.
    virtual std::string Name() const = 0;
    // Takes the folder for this process for as long as the object lives; false with `error`
    // when another process holds it. Leftover temporary files of a process that died go here.
    virtual bool Claim(std::string& error) = 0;
    // The file's bytes, unless it is missing, larger than `maxBytes` or cannot be read.
    virtual ReadResult Read(const std::string& file, std::size_t maxBytes) = 0;
    // Replaces the file with `text` in one step that a crash or a power loss cannot tear.
    virtual Status Write(const std::string& file, const std::string& text) = 0;
    virtual Status Remove(const std::string& file) = 0;
    // Renames a file that cannot be used to "<file>.damaged" (or "-N" after it, never over an
    // older one); `movedTo` gets the new name.
    virtual Status SetAside(const std::string& file, std::string& movedTo) = 0;
    // Whether a record file can be made here now (a file is made and removed again).
    virtual Status Probe() { return {}; }
    // True once after the folder had vanished and a write made it again (empty) and claimed it:
    // every record the store knows must then be written to it anew.
    virtual bool TakeRenewed() { return false; }

    // What a fault means, for the log ("the disk is full").
    static const char* Describe(Fault fault);
};

}  // namespace platform
