#include "source/render_source.h"

#include <new>

#include "core/convert.h"
#include "source/module_text.h"
#include "source/utf16_text.h"

namespace tessaline::source {

std::optional<ByteBuffer> render_source(SourceText source, bool extensions, ResultForm form,
                                        bool utf16_room) {
  try {
    const bool module = form == ResultForm::ModuleText;
    const std::string_view view = source.view();
    std::size_t room =
        html_room(view) + (module ? kModuleTextStart.size() + kModuleTextEnd.size() : 0);
    // The UTF-16 form takes twice the bytes; the HTML of a source that is
    // not ASCII is most likely not ASCII either. Only the bytes written are
    // ever touched, so the room costs no memory until it is used.
    if (utf16_room && !is_ascii(view)) room *= 2;
    ByteBuffer text;
    text.reserve(room);
    if (module) text.append(kModuleTextStart);
    convert_markdown(view, MarkdownOptions::for_extensions(extensions), text);
    return text;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace tessaline::source
