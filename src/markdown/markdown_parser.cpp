#include "markdown/markdown_parser.h"

#include "markdown/parsed_document.h"

namespace tessaline {

MarkdownParser::MarkdownParser(std::string_view source, MarkdownOptions options)
    : document_(std::make_unique<markdown::ParsedDocument>(source, options)) {}

MarkdownParser::~MarkdownParser() = default;

bool MarkdownParser::next(RenderEvent& event) { return document_->next(event); }

std::span<const RenderEvent> MarkdownParser::next_batch() { return document_->next_batch(); }

}  // namespace tessaline
