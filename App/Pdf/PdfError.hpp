// Every failure of the PDF page source, carrying the one text that the job record shows; those that no
// second try can mend carry UnusableDocument too.
#pragma once

#include <stdexcept>
#include <string>

#include "OrlixCore/Job/PageDocument.hpp"

namespace orlix {

class PdfError : public std::runtime_error {
public:
    explicit PdfError(const std::string& text) : std::runtime_error(text), description(text) {}

    std::string description;
};

// A file that can never be printed: not a PDF, or locked. The print service lets its document go.
class PdfUnusable : public PdfError, public UnusableDocument {
public:
    using PdfError::PdfError;
};

} // namespace orlix
