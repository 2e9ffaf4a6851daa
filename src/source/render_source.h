// The conversion step of results that are handed to the host as they are
// written: the HTML or the module text in a ByteBuffer, with the room its
// UTF-16 form will take when it is likely to need it.
#pragma once

#include <optional>

#include "html/byte_buffer.h"
#include "source/source_conversion.h"
#include "source/source_file.h"

namespace tessaline::source {

// The first step of a conversion whose result is handed on as it is: the
// HTML, or for module text kModuleTextStart followed by the HTML not yet
// escaped (see finish_module_text_in_place), with room reserved for the
// end of it, and with `utf16_room` for its UTF-16 form as well when the
// source is not ASCII. Nothing when memory ran out on the way.
std::optional<ByteBuffer> render_source(SourceText source, bool extensions, ResultForm form,
                                        bool utf16_room);

}  // namespace tessaline::source
