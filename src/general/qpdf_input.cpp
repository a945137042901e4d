// Opening the input with qpdf and reporting what it had to repair.
#include "general/qpdf_input.h"

#include <qpdf/QPDFExc.hh>

#include "run/run_context.h"

bool openPdf(QPDF& pdf, const std::string& path, RunContext& run) {
    // Warnings are collected and logged, never printed by qpdf itself.
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(path.c_str());
        logRepairs(pdf, run);
        return true;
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
    return false;
}

void logRepairs(QPDF& pdf, RunContext& run) {
    for (const QPDFExc& warning : pdf.getWarnings())
        run.log.logMessage(Warning, "Repaired: %s", warning.what());
}
