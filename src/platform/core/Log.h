#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// The one log of the runtime: plain lines, no timestamps or categories of its own.
// Safe to call from any thread (the save store's writer logs failed writes).
class Log {
public:
    static void Info(const std::string& line);
    static void Warning(const std::string& line);
    static void Error(const std::string& line);
    static void Write(LogLevel level, const std::string& line);

    struct Line {
        LogLevel level;
        std::string text;
    };
    using Sink = std::function<void(const Line&)>;

    // Replaces where lines go (standard error by default); returns the previous sink.
    static Sink SetSink(Sink sink);
    // The line as standard error shows it: "error: " or "warning: " before the text, no newline.
    static std::string Printed(const Line& line);

private:
    static std::mutex& Mutex();
    static Sink& CurrentSink();
};

// Collects log lines for as long as it lives, instead of printing them; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Log::Line> Lines() const;
    // Number of lines of `level` whose text contains `fragment`.
    int Count(LogLevel level, const std::string& fragment) const;
    bool Has(LogLevel level, const std::string& fragment) const { return Count(level, fragment) > 0; }
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Log::Line> _lines;
    Log::Sink _previous;
};

}  // namespace platform
