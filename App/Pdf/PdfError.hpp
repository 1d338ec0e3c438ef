// Every failure of the PDF page source, carrying the one text that the job record shows.
#pragma once

#include <stdexcept>
#include <string>

namespace orlix {

class PdfError : public std::runtime_error {
public:
    explicit PdfError(const std::string& text) : std::runtime_error(text), description(text) {}

    std::string description;
};

} // namespace orlix
