// The run log: messages gather in memory and are appended to the log file in
// batches; errors and warnings are also shown on standard error at once.
#include "log/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tint {

namespace {

// Suffixes tried after the plain name when runs start in the same second.
constexpr int kMaxLogSuffix = 10000;

// Creates `path` only when no file of that name exists. 0 or the errno value.
int createExclusive(const std::string& path) {
    // O_EXCL makes the check and the creation one step, so two runs that start together cannot
    // both take a name; the later one gets EEXIST, on which openLog tries the next suffix.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace

const char* levelWord(int32_t level) {
    switch (level) {
        case Error:
            return "Error: ";
        case Warning:
            return "Warning: ";
        case Info:
            return "Info: ";
        case Debug:
            return "Debug: ";
        // record appends the result to a std::string, so an unknown level needs an empty string
        // here, not a null pointer.
        default:
            return "";
    }
}

// Leaves logger.path naming a file that could be created, or empty when none could. flushLog takes
// an empty path to mean no log file and then only drops its batch.
void RunLog::openLog() {
    {
        std::lock_guard<std::mutex> lock(logger.mutex);
        logger.dir = "./";
        logger.prefix = "tint-press";
        for (char& c : logger.prefix)
            if (c == '/') c = '_';
    }
    // Messages logged before this point never reach the file.
    messages.clear();
    std::lock_guard<std::mutex> lock(logger.mutex);
    if (!logger.requestedPath.empty()) {
        // A name the user chose is theirs to reuse.
        logger.path = logger.requestedPath;
        std::FILE* file = std::fopen(logger.path.c_str(), "w");
        if (file) {
            std::fclose(file);
        } else {
            reportLogFailure("cannot create log file", errno);
            logger.path.clear();
        }
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[1024];
    std::snprintf(stamp, sizeof stamp, "%s-%4.4d%.2d%.2d.%.2d%.2d%.2d", logger.prefix.c_str(),
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    // Never reuse another run's log: a name already taken gets the next suffix.
    std::string candidate = logger.dir + stamp + ".log";
    int failure = createExclusive(candidate);
    // The plain name counts as the first, so a taken X.log leads to X-2.log, then X-3.log, up to
    // X-10000.log. A failure other than EEXIST ends the search at once.
    for (int suffix = 2; failure == EEXIST && suffix <= kMaxLogSuffix; ++suffix) {
        candidate = logger.dir + stamp + "-" + std::to_string(suffix) + ".log";
        failure = createExclusive(candidate);
    }
    if (failure != 0) {
        // Set only so that the report can name the file; cleared again right after it.
        logger.path = candidate;
        reportLogFailure("cannot create log file", failure);
        logger.path.clear();
        return;
    }
    logger.path = candidate;
}

// Takes no lock, because openLog and flushLog call it with logger.mutex held and a std::mutex must
// not be locked twice by one thread. It prints directly, so a log failure is not counted in
// logger.problems.
void RunLog::reportLogFailure(const char* what, int osError) {
    if (logger.fileFailed) return;
    logger.fileFailed = true;
    std::fprintf(stderr, "%s: %s %s: %s; the run goes on without it\n", logger.program.c_str(),
                 what, logger.path.c_str(), std::strerror(osError));
}

// The system's reason goes to the kept problems and to standard error, while the line queued for
// the file has the text alone.
void RunLog::record(int32_t level, const char* text, int osError) {
    messages += levelWord(level);
    messages += text;
    messages += '\n';
    if (level != Error && level != Warning) return;
    ++logger.problems;
    if (level == Error) ++logger.errors;
    std::string reason = osError != 0 ? std::string(": ") + std::strerror(osError) : "";
    // With 10000 problems kept, the next one only raises droppedProblems, so memory stays bounded
    // and a report can still give the total.
    if (keepProblems && keptProblems.size() < kMaxKeptProblems)
        keptProblems.push_back({level, text + reason});
    else if (keepProblems)
        ++droppedProblems;
    // The counts and the kept list are already updated, so quiet changes only what is shown.
    if (!logger.echo || (level == Warning && logger.quiet)) return;
    std::string line = logger.program + ": " + levelWord(level) + text + reason + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void RunLog::logMessage(int32_t level, const char* format, ...) {
    // A higher number is less urgent: at the default threshold Info (2), Debug (3) is dropped
    // before any formatting.
    if (level > logger.threshold) return;
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);  // longer messages are cut to 2047
    va_end(arguments);
    record(level, text, 0);
}

// Has no threshold test, so these errors are always recorded. The errno value comes in as an
// argument, so formatting cannot overwrite it.
void RunLog::logFileError(int osError, const char* format, ...) {
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    record(Error, text, osError);
}

void RunLog::flushLog() {
    if (!logger.path.empty() && !messages.empty()) {
        std::lock_guard<std::mutex> lock(logger.mutex);
        // Cleared so that a failure that sets no errno shows as 0 below and is reported as EIO.
        errno = 0;
        std::FILE* file = std::fopen(logger.path.c_str(), "a");
        if (!file) {
            reportLogFailure("cannot write log file", errno);
        } else {
            bool written =
                std::fwrite(messages.data(), 1, messages.size(), file) == messages.size() &&
                std::fputc('\n', file) != EOF;
            // The flush stands first in the condition so that it runs even after a short write.
            written = std::fflush(file) == 0 && written;
            // Saved before fclose can change it; a close error counts only when all before it
            // succeeded, so the first cause is the one reported.
            int failure = errno;
            if (std::fclose(file) != 0 && written) {
                written = false;
                failure = errno;
            }
            if (!written) reportLogFailure("cannot write log file", failure ? failure : EIO);
        }
    }
    // Also done after a failed write: the batch is dropped, not retried, so messages cannot pile
    // up.
    messages.clear();
}

}  // namespace tint
