// Signature fields read through qpdf's form helper, which walks the field tree.
#include "general/signatures.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

namespace tint {

std::vector<std::string> signedFields(QPDF& pdf) {
    std::vector<std::string> names;
    QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
    if (!form.isDictionary()) return names;
    QPDFAcroFormDocumentHelper helper(pdf);
    for (QPDFFormFieldObjectHelper& field : helper.getFormFields()) {
        if (field.getFieldType() != "/Sig" || !field.getValue().isDictionary()) continue;
        std::string name = field.getFullyQualifiedName();
        names.push_back(name.empty() ? "unnamed" : name);
    }
    return names;
}

}  // namespace tint
