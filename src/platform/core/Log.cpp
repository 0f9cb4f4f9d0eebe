/*
 * Passes log lines to one process-wide sink that can be replaced, standard error at first. Write
 * and SetSink reach the sink under the same mutex. LogCapture swaps itself in when built and puts
 * the previous sink back when destroyed, so nested captures must end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace platform {

std::mutex& Log::Mutex() {
    static std::mutex m;
    return m;
}

std::string Log::Printed(const Line& line) {
    const char* prefix = line.level == LogLevel::Error ? "error: " : line.level == LogLevel::Warning ? "warning: " : "";
    return prefix + line.text;
}

// Callers hold Mutex() while they use the returned reference.
Log::Sink& Log::CurrentSink() {
    static Sink sink = [](const Line& line) { std::fprintf(stderr, "%s\n", Printed(line).c_str()); };
    return sink;
}

void Log::Info(const std::string& line) { Write(LogLevel::Info, line); }
void Log::Warning(const std::string& line) { Write(LogLevel::Warning, line); }
void Log::Error(const std::string& line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, const std::string& line) {
    Sink sink;
    {
        std::lock_guard lock(Mutex());
        sink = CurrentSink();
    }
    // Called on a copy after the lock is released, so a sink may itself log or call SetSink
    // without deadlock. Threads can be in the sink together, hence LogCapture's own mutex. An
    // empty sink drops the line.
    if (sink) sink(Line{level, line});
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(Mutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    _previous = Log::SetSink([this](const Log::Line& line) {
        std::lock_guard lock(_mutex);
        _lines.push_back(line);
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(_previous)); }

std::vector<Log::Line> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

// An empty fragment matches each line of the level.
int LogCapture::Count(LogLevel level, const std::string& fragment) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const auto& l : _lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

}  // namespace platform
