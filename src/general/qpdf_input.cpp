// Opening the input with qpdf and reporting what it had to repair.
#include "general/qpdf_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <qpdf/QPDFExc.hh>

#include "run/run_context.h"

namespace tint {

namespace {

// The file as qpdf's input, or null with the system's reason in `reason`;
// qpdf's own message for a missing file names neither the file nor the cause plainly.
std::shared_ptr<FileSource> openSource(const std::string& path, int& reason) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno;
        return nullptr;
    }
    struct stat facts {};
    reason = ::fstat(fd, &facts) != 0 ? errno : S_ISDIR(facts.st_mode) ? EISDIR : 0;
    if (reason != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileSource>(path, fd, qpdf_offset_t(facts.st_size));
}

}  // namespace

std::shared_ptr<FileSource> openPdf(QPDF& pdf, const std::string& path, RunContext& run) {
    int reason = 0;
    std::shared_ptr<FileSource> source = openSource(path, reason);
    if (!source) {
        run.log.logFileError(reason, "Cannot open input file: %s", path.c_str());
        return nullptr;
    }
    // Warnings are collected and logged, never printed by qpdf itself.
    pdf.setSuppressWarnings(true);
    try {
        pdf.processInputSource(source);
        // Counting the objects once settles qpdf's table of them: without it
        // qpdf 11 walks every object again for each new stream, which makes a
        // copy per annotation appearance quadratic.
        pdf.getObjectCount();
        logRepairs(pdf, run);
        return source;
    } catch (const QPDFExc& e) {
        logRepairs(pdf, run);
        if (e.getErrorCode() == qpdf_e_password)
            run.log.logMessage(Error, "%s is encrypted and needs a password", path.c_str());
        else
            run.log.logMessage(Error, "Cannot read PDF file %s: %s", path.c_str(),
                               e.getMessageDetail().c_str());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        logRepairs(pdf, run);
        run.log.logMessage(Error, "Cannot read PDF file %s: %s", path.c_str(), e.what());
    }
    return nullptr;
}

void logRepairs(QPDF& pdf, RunContext& run) {
    for (const QPDFExc& warning : pdf.getWarnings())
        run.log.logMessage(Warning, "Repaired: %s", warning.what());
}

}  // namespace tint
