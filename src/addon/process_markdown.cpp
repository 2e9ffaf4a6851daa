/*
 * Turns a Markdown file into a JavaScript value, starting from a call's path and boolean
 * arguments. process_markdown checks and unpacks them, then calls convert_file, which reads the
 * file, renders it and, for module text, settles where the escaping and the closing text are
 * added: in the buffer here, or while the string is made. A bad argument, a failed read or a lack
 * of memory while converting ends in a JavaScript exception, not a C++ one.
 */
#include "addon/process_markdown.h"

#include <new>
#include <string>
#include <variant>

#include "addon/internal_failure.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"
#include "source/module_text.h"
#include "source/render_source.h"
#include "source/source_conversion.h"
#include "source/source_file.h"

namespace tessaline::addon {

Outcome process_markdown(CallContext& context) {
  napi_env env = context.env();

  // The path is checked in full before the second argument is looked at, so a lone number argument
  // gives "failed to downcast any to string", not "not enough arguments".
  std::optional<napi_value> path_argument = context.argument(0);
  if (!path_argument) {
    return throw_error(env, ErrorClass::TypeError, "not enough arguments");
  }
  if (type_of(env, *path_argument) != napi_string) {
    return throw_error(env, ErrorClass::TypeError, "failed to downcast any to string");
  }
  std::string path = string_value(env, *path_argument);

  std::optional<napi_value> extensions_argument = context.argument(1);
  if (!extensions_argument) {
    return throw_error(env, ErrorClass::TypeError, "not enough arguments");
  }
  if (type_of(env, *extensions_argument) != napi_boolean) {
    return throw_error(env, ErrorClass::TypeError, "failed to downcast any to boolean");
  }
  bool extensions = false;
  check_status(node_api().get_value_bool(env, *extensions_argument, &extensions),
               "napi_get_value_bool");

  return convert_file(env, path, extensions, source::ResultForm::ModuleText);
}

Outcome convert_file(napi_env env, const std::string& path, bool extensions,
                     source::ResultForm form, ResultValue value) {
  std::optional<ByteBuffer> result;
  // Set when the module text is left for create_module_text_string to finish.
  std::optional<source::ModuleTextShape> unfinished;
  try {
    source::ReadResult read = source::read_source_file(path);
    if (auto* error = std::get_if<source::ReadError>(&read)) {
      return throw_error(env, ErrorClass::Error,
                         "Failed to read file " + path + ": " + error->display_text);
    }
    auto& source_text = std::get<source::SourceText>(read);
    // Room for the UTF-16 form where it is written over the module text.
    const bool utf16_room = form == source::ResultForm::ModuleText &&
                            value == ResultValue::String &&
                            transcodes_in_place(2 * source_text.size());
    result = source::render_source(std::move(source_text), extensions, form, utf16_room);
    if (result && form == source::ResultForm::ModuleText) {
      // The opening text is left out of the measuring. Each escape adds one byte: a result of 100
      // bytes with 3 escapes needs 103 plus the closing text.
      const source::ModuleTextShape shape =
          source::measure_module_text(result->view().substr(source::kModuleTextStart.size()));
      // Finished when the string is made, unless that would need memory.
      const std::size_t finished = result->size() + shape.escapes + source::kModuleTextEnd.size();
      if (value == ResultValue::String && result->capacity() >= finished) {
        unfinished = shape;
      } else {
        // Reserving comes first because the text grows inside this buffer, and data() is read only
        // after that; the size follows once the bytes are written.
        result->reserve(finished);
        source::finish_module_text_in_place(result->data(), result->size(), shape.escapes);
        result->set_size(finished);
      }
    }
  } catch (const std::bad_alloc&) {
    // A reserve that fails leaves rendered but unfinished text behind; dropping it leads to the
    // error below.
    result.reset();
  }
  if (!result) {
    return throw_error(env, ErrorClass::Error, "Failed to read file " + path + ": out of memory");
  }
  if (unfinished) {
    return Outcome::value(create_module_text_string(env, std::move(*result), *unfinished));
  }
  return Outcome::value(value == ResultValue::Bytes
                            ? create_result_bytes(env, std::move(*result))
                            : create_result_string(env, std::move(*result)));
}

}  // namespace tessaline::addon
