#include "source/source_conversion.h"

#include <new>

#include "core/convert.h"
#include "source/module_text.h"
#include "source/nul_bytes.h"
#include "source/utf16_text.h"

namespace tessaline::source {

std::optional<std::string> render_source(SourceText source, bool extensions, ResultForm form,
                                         bool utf16_room) {
  try {
    const bool module = form == ResultForm::ModuleText;
    std::string text(module ? kModuleTextStart : "");
    // The room convert_markdown() would reserve, plus what the NULs add, so
    // that a source of many NULs does not grow the HTML step by step, and
    // the end of a module text.
    const std::string_view view = source.view();
    std::size_t room = text.size() + view.size() + view.size() / 4 + 2 * count_nul_bytes(view) +
                       64 + (module ? kModuleTextEnd.size() : 0);
    // The UTF-16 form takes twice the bytes; the HTML of a source that is
    // not ASCII is most likely not ASCII either. Only the bytes written are
    // ever touched, so the room costs no memory until it is used.
    if (utf16_room && !is_ascii(view)) room *= 2;
    text.reserve(room);
    convert_markdown(view, MarkdownOptions::for_extensions(extensions), text);
    return text;
  } catch (const std::bad_alloc&) {
    // Everything the conversion held is released on the way out.
    return std::nullopt;
  }
}

std::optional<std::string> convert_source(SourceText source, bool extensions, ResultForm form) {
  std::optional<std::string> text = render_source(std::move(source), extensions, form, false);
  if (!text || form != ResultForm::ModuleText) return text;
  try {
    finish_module_text_in_place(*text);
    return text;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace tessaline::source
