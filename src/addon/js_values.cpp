#include "addon/js_values.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "addon/internal_failure.h"
#include "addon/node_api_table.h"
#include "source/module_text.h"
#include "source/utf16_text.h"

namespace tessaline::addon {

Outcome throw_error(napi_env env, ErrorClass error_class, std::string_view message) {
  const NodeApiTable& api = node_api();
  napi_value text;
  check_creation_status(api.create_string_utf8(env, message.data(), message.size(), &text),
                        "napi_create_string_utf8");
  napi_value error;
  if (error_class == ErrorClass::TypeError) {
    check_creation_status(api.create_type_error(env, nullptr, text, &error),
                          "napi_create_type_error");
  } else {
    check_creation_status(api.create_error(env, nullptr, text, &error), "napi_create_error");
  }
  check_creation_status(api.throw_error(env, error), "napi_throw");
  return Outcome::thrown();
}

napi_valuetype type_of(napi_env env, napi_value value) {
  napi_valuetype type;
  check_status(node_api().type_of(env, value, &type), "napi_typeof");
  return type;
}

namespace {

// The UTF-8 bytes of a string, as the host writes them, in a ByteBuffer:
// sized once from the length the host gives, and never cleared.
ByteBuffer utf8_string_bytes(napi_env env, napi_value value) {
  const NodeApiTable& api = node_api();
  std::size_t length = 0;
  check_status(api.get_value_string_utf8(env, value, nullptr, 0, &length),
               "napi_get_value_string_utf8");
  ByteBuffer text;
  text.reserve(length + 1);
  std::size_t written = 0;
  check_status(api.get_value_string_utf8(env, value, text.data(), length + 1, &written),
               "napi_get_value_string_utf8");
  if (written > length) {
    throw InternalFailure::with_message(
        "napi_get_value_string_utf8 wrote more bytes than it announced");
  }
  text.set_size(written);
  return text;
}

}  // namespace

std::string string_value(napi_env env, napi_value value) {
  return std::string(utf8_string_bytes(env, value).view());
}

namespace {

// Results shorter than this are copied: making an external string and
// finalising it later costs more than copying a few kilobytes.
constexpr std::size_t kExternalFrom = 4096;
// Results this long or longer are copied too. They are near the host's
// longest string, and what a host does with a buffer it has refused is
// where hosts differ; the copying path fails the same way on all of them.
constexpr std::size_t kExternalBelow = std::size_t{1} << 28;
// UTF-16 forms this large or larger are written over their UTF-8 bytes
// where they can be. The memory of such a result is most often fresh in
// any case; that of a smaller one is most often memory the allocator had
// kept, and its UTF-8 buffer, freed at once, is soon reused warm.
constexpr std::size_t kInPlaceFrom = std::size_t{1} << 20;

// A buffer handed to the host together with the finaliser that frees it.
struct HandedBuffer {
  std::string bytes;                  // Latin-1 (pure ASCII) text
  ByteBuffer raw;                     // or Latin-1 or UTF-16 text
  std::unique_ptr<char16_t[]> units;  // or UTF-16 text
  std::int64_t size = 0;              // in bytes, as reported to the host
};

// The bytes of a result text, never with a null pointer.
std::string_view bytes_of(const std::string& text) { return text; }
std::string_view bytes_of(const ByteBuffer& text) { return text.view(); }

// Moves a result text into the buffer that is handed over.
void hold(HandedBuffer& buffer, std::string&& text) { buffer.bytes = std::move(text); }
void hold(HandedBuffer& buffer, ByteBuffer&& text) { buffer.raw = std::move(text); }

// The buffer whose creation is under way on this thread. A host may run the
// finaliser before the creation returns (an empty string, a string it copied
// or refused); the finaliser then only marks the buffer, and the creating
// call frees it, so that it is freed once whatever the host reports.
thread_local HandedBuffer* buffer_being_handed = nullptr;
thread_local bool finalised_while_handing = false;

void free_handed_buffer(napi_env env, void*, void* hint) {
  auto* buffer = static_cast<HandedBuffer*>(hint);
  if (buffer == buffer_being_handed) {
    finalised_while_handing = true;
    return;
  }
  // A host tearing its environment down finalises with no environment:
  // there is nobody left to tell.
  if (env != nullptr) {
    std::int64_t total = 0;
    node_api().adjust_external_memory(env, -buffer->size, &total);
  }
  delete buffer;
}

template <typename Create, typename Unit>
napi_status create_external(napi_env env, Create create, std::unique_ptr<HandedBuffer> buffer,
                            Unit* data, std::size_t length, napi_value* result) {
  bool copied = false;
  buffer_being_handed = buffer.get();
  finalised_while_handing = false;
  const napi_status status =
      create(env, data, length, free_handed_buffer, buffer.get(), result, &copied);
  buffer_being_handed = nullptr;
  // Kept by the host only when it took the buffer and has not let it go.
  if (status == napi_ok && !copied && !finalised_while_handing) {
    // The host's collector learns of the memory it now holds, or it would
    // see only small string objects and let thousands of results pile up.
    buffer->size = static_cast<std::int64_t>(length * sizeof(Unit));
    std::int64_t total = 0;
    node_api().adjust_external_memory(env, buffer->size, &total);
    buffer.release();
  }
  return status;
}

bool in_handed_range(std::size_t length) {
  return length >= kExternalFrom && length < kExternalBelow;
}

// Hands the `length` UTF-16 units at `data`, held by `buffer`, to the host,
// or has it copy them when it takes no external strings; `buffer` is freed
// once the host is done with it.
napi_status hand_utf16(napi_env env, std::unique_ptr<HandedBuffer> buffer, char16_t* data,
                       std::size_t length, napi_value* result) {
  const NodeApiTable& api = node_api();
  if (!(api.adjust_external_memory && api.create_external_string_utf16)) {
    return api.create_string_utf16(env, data, length, result);
  }
  return create_external(env, api.create_external_string_utf16, std::move(buffer), data, length,
                         result);
}

// Whether the host takes UTF-16 in one of the two forms.
bool takes_utf16() {
  const NodeApiTable& api = node_api();
  return (api.adjust_external_memory && api.create_external_string_utf16) ||
         api.create_string_utf16;
}

// The string of `text` (a std::string or a ByteBuffer) made the cheapest
// way the host offers; the status of the creating call. `ascii` is whether
// `text` is pure ASCII, when known.
template <typename Text>
napi_status make_string(napi_env env, Text&& text, std::optional<bool> ascii, napi_value* result) {
  const std::string_view bytes = bytes_of(text);
  const NodeApiTable& api = node_api();
  // Handing a buffer over needs the host to take memory reports as well.
  const bool can_hand = api.adjust_external_memory != nullptr;
  if (in_handed_range(bytes.size())) {
    // Memory for the handed forms is asked for without throwing: when it
    // is short, the host copies the UTF-8 text instead.
    // ASCII is copied fastest from UTF-8 when it cannot be handed over.
    if (!ascii) ascii = source::is_ascii(bytes);
    if (*ascii && can_hand && api.create_external_string_latin1) {
      std::unique_ptr<HandedBuffer> buffer(new (std::nothrow) HandedBuffer);
      if (!buffer) return api.create_string_utf8(env, bytes.data(), bytes.size(), result);
      hold(*buffer, std::move(text));
      // The bytes stay where they are: the holder only took them over.
      auto* data = const_cast<char*>(bytes.data());
      return create_external(env, api.create_external_string_latin1, std::move(buffer), data,
                             bytes.size(), result);
    }
    if (!*ascii && takes_utf16()) {
      std::unique_ptr<char16_t[]> units(new (std::nothrow) char16_t[bytes.size()]);
      std::unique_ptr<HandedBuffer> buffer(new (std::nothrow) HandedBuffer);
      std::optional<std::size_t> length;
      if (units && buffer) length = source::utf8_to_utf16(bytes, units.get());
      if (length) {
        text = Text();  // the host holds the UTF-16 form from here on
        buffer->units = std::move(units);
        char16_t* data = buffer->units.get();
        return hand_utf16(env, std::move(buffer), data, *length, result);
      }
    }
  }
  return api.create_string_utf8(env, bytes.data(), bytes.size(), result);
}

}  // namespace

bool transcodes_in_place(std::size_t utf16_bytes);

namespace {

// The module text of the HTML in `text` (see create_module_text_string)
// escaped and transcoded to UTF-16 in one pass; nothing when memory for it
// is short or the HTML is not valid UTF-8, and `result` is then not made.
// Where the capacity of `text` holds the UTF-16 form and it never falls
// behind the bytes it replaces, it is written over them from the end, so
// that the UTF-8 and the UTF-16 forms are never held at once.
std::optional<napi_status> make_utf16_module_string(napi_env env, ByteBuffer& text,
                                                    source::ModuleTextShape shape,
                                                    napi_value* result) {
  std::unique_ptr<HandedBuffer> buffer(new (std::nothrow) HandedBuffer);
  if (!buffer) return std::nullopt;
  const std::size_t units = shape.units;
  const std::size_t size = text.size();
  if (transcodes_in_place(2 * units) && shape.fits_in_place && text.capacity() >= 2 * units) {
    text.set_size(2 * units);  // within the capacity, and not cleared
    char* end = text.data() + 2 * units;
    for (std::size_t i = source::kModuleTextEnd.size(); i > 0; --i) {
      const char16_t unit = static_cast<unsigned char>(source::kModuleTextEnd[i - 1]);
      end -= sizeof unit;
      std::memcpy(end, &unit, sizeof unit);
    }
    if (!source::utf8_to_utf16_in_place(text.data(), size, source::kModuleTextStart.size(),
                                        units - source::kModuleTextEnd.size())) {
      throw InternalFailure::with_message("the module text did not transcode as it measured");
    }
    buffer->raw = std::move(text);
    auto* data = reinterpret_cast<char16_t*>(buffer->raw.data());
    return hand_utf16(env, std::move(buffer), data, units, result);
  }
  // The room the escaping transcoder asks for, a little more than `units`.
  const std::size_t room = size + shape.escapes + source::kModuleTextEnd.size();
  std::unique_ptr<char16_t[]> units_buffer(new (std::nothrow) char16_t[room]);
  if (!units_buffer) return std::nullopt;
  char16_t* to = units_buffer.get();
  for (char c : source::kModuleTextStart) *to++ = static_cast<unsigned char>(c);
  const std::string_view html = text.view().substr(source::kModuleTextStart.size());
  const std::optional<std::size_t> written = source::utf8_to_utf16_template_escaped(html, to);
  if (!written) return std::nullopt;
  to += *written;
  for (char c : source::kModuleTextEnd) *to++ = static_cast<unsigned char>(c);
  const auto length = static_cast<std::size_t>(to - units_buffer.get());
  text = ByteBuffer();  // the host holds the UTF-16 form from here on
  buffer->units = std::move(units_buffer);
  char16_t* data = buffer->units.get();
  return hand_utf16(env, std::move(buffer), data, length, result);
}

}  // namespace

ByteBuffer long_string_value(napi_env env, napi_value value) {
  const NodeApiTable& api = node_api();
  if (api.get_value_string_utf16 == nullptr) return utf8_string_bytes(env, value);
  std::size_t length = 0;
  check_status(api.get_value_string_utf16(env, value, nullptr, 0, &length),
               "napi_get_value_string_utf16");
  // The UTF-16 copy is the faster way out of a string, but a copy of 32 MiB
  // or more is fresh memory on every call (the C library maps allocations
  // above that size afresh and unmaps them when they are freed), and
  // faulting its pages in costs more than the host's own UTF-8 encoding.
  constexpr std::size_t kUtf16CopyBelow = (std::size_t{32} << 20) / sizeof(char16_t);
  if (length >= kUtf16CopyBelow) return utf8_string_bytes(env, value);
  // Left uninitialised: the host writes every unit that is read.
  std::unique_ptr<char16_t[]> units(new char16_t[length + 1]);
  std::size_t written = 0;
  check_status(api.get_value_string_utf16(env, value, units.get(), length + 1, &written),
               "napi_get_value_string_utf16");
  if (written > length) {
    throw InternalFailure::with_message(
        "napi_get_value_string_utf16 wrote more units than it announced");
  }
  ByteBuffer text;
  source::append_utf16_as_utf8(std::u16string_view(units.get(), written), text);
  return text;
}

napi_value create_result_bytes(napi_env env, ByteBuffer&& text) {
  const NodeApiTable& api = node_api();
  if (api.create_buffer_copy == nullptr) return create_result_string(env, std::move(text));
  napi_value result;
  const std::string_view bytes = text.view();
  const napi_status status =
      api.create_buffer_copy(env, bytes.size(), bytes.data(), nullptr, &result);
  if (is_shutting_down(status)) throw EnvironmentClosing{};
  if (status != napi_ok)
    throw InternalFailure::with_message(source::result_overflow_text(bytes.size()));
  return result;
}

namespace {

template <typename Text>
napi_value create_string_of(napi_env env, Text&& text) {
  const std::size_t length = text.size();
  if (auto overflow = source::check_result_length(length, source::kResultLengthLimit)) {
    throw InternalFailure::with_message(std::move(*overflow));
  }
  napi_value result;
  napi_status status = make_string(env, std::move(text), std::nullopt, &result);
  if (is_shutting_down(status)) throw EnvironmentClosing{};
  if (status != napi_ok) throw InternalFailure::with_message(source::result_overflow_text(length));
  return result;
}

}  // namespace

napi_value create_result_string(napi_env env, std::string&& text) {
  return create_string_of(env, std::move(text));
}

napi_value create_result_string(napi_env env, ByteBuffer&& text) {
  return create_string_of(env, std::move(text));
}

bool transcodes_in_place(std::size_t utf16_bytes) { return utf16_bytes >= kInPlaceFrom; }

napi_value create_module_text_string(napi_env env, ByteBuffer&& text,
                                     source::ModuleTextShape shape) {
  const std::size_t length = text.size() + shape.escapes + source::kModuleTextEnd.size();
  if (auto overflow = source::check_result_length(length, source::kResultLengthLimit)) {
    throw InternalFailure::with_message(std::move(*overflow));
  }
  napi_value result;
  std::optional<napi_status> status;
  if (!shape.ascii && in_handed_range(length) && takes_utf16()) {
    status = make_utf16_module_string(env, text, shape, &result);
  }
  if (!status) {
    // Within the capacity the caller made sure of: nothing is allocated.
    source::finish_module_text_in_place(text.data(), text.size(), shape.escapes);
    text.set_size(length);
    status = make_string(env, std::move(text), shape.ascii, &result);
  }
  if (is_shutting_down(*status)) throw EnvironmentClosing{};
  if (*status != napi_ok) throw InternalFailure::with_message(source::result_overflow_text(length));
  return result;
}

}  // namespace tessaline::addon
