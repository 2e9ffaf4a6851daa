/*
 * Implements the Node-API functions that an add-on calls, over plain C++ values, together with the
 * helpers that load the add-on, call its functions and run a scenario in a forked child. A handle
 * is a pointer into the environment's deque; functions the add-on creates end up as properties of
 * its exports, and call() runs their callbacks and turns the result or the pending exception into
 * text. Most entry points ask fails() first, so one process-wide Behaviour decides which call goes
 * wrong. log_line works only inside a scenario, because the log descriptor is set in the child
 * alone.
 */
#include "fake_host.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

using Kind = napi_value__::Kind;

// The handle returned points into the environment's deque, so it stays valid while more values are
// added and ends with the environment.
napi_value napi_env__::string(std::string text) {
  napi_value__ value;
  value.kind = Kind::String;
  value.text = std::move(text);
  return make(std::move(value));
}

// The UTF-8 form of UTF-16 units, as the other functions store strings;
// a lone surrogate becomes U+FFFD.
static std::string utf8_of(const char16_t* units, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t code = units[i];
    // The test of i + 1 against length comes before the read of the next unit, so a high surrogate
    // at the very end is not paired with memory beyond the text.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half gives ten bits, and ++i consumes the low one. For D83D DE00: 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // The shift binds tighter than the bitwise or. U+2192 gives 0xE0 | 0x2, 0x80 | 0x06 and 0x80
      // | 0x12, that is E2 86 92.
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

void napi_env__::collect(bool environment_gone) {
  std::vector<Finaliser> due;
  // Emptying the member list first means that each finaliser runs once, and that one registered by
  // a callback goes to the fresh list instead of disturbing this loop.
  due.swap(finalisers);
  for (const Finaliser& f : due) {
    // The snapshot in f.text is UTF-8, so a UTF-16 buffer is converted again before the
    // comparison; its length counts 16-bit units, not bytes.
    const std::string now = f.utf16 ? utf8_of(static_cast<const char16_t*>(f.data), f.length)
                                    : std::string(static_cast<const char*>(f.data), f.length);
    // The comparison has to come before the callback, which may free the buffer.
    if (now != f.text) ++damaged_buffers;
    f.callback(environment_gone ? nullptr : this, f.data, f.hint);
  }
}

napi_value napi_env__::boolean(bool flag) {
  napi_value__ value;
  value.kind = Kind::Boolean;
  value.boolean = flag;
  return make(std::move(value));
}

napi_value napi_env__::undefined() { return make(napi_value__{}); }

napi_value napi_env__::object() {
  napi_value__ value;
  value.kind = Kind::Object;
  return make(std::move(value));
}

namespace fake_host {

Behaviour& behaviour() {
  // One instance per process. A forked child starts with the settings the parent had at the fork,
  // and changes it makes do not come back.
  static Behaviour instance;
  return instance;
}

std::atomic<int>& get_version_calls() {
  static std::atomic<int> count{0};
  return count;
}

namespace {

// The injected failure, if `call` is the one told to fail.
bool fails(napi_env env, const char* call, napi_status& status) {
  const Behaviour& b = behaviour();
  // The default failing_call is empty and matches no function name, so nothing fails until a test
  // names one.
  if (b.failing_call != call) return false;
  // An exception that is already pending is kept rather than replaced by the injected one.
  if (b.failure_throws && env->pending_exception == nullptr) {
    napi_value__ error;
    error.kind = Kind::Error;
    error.text = "exception left pending by the host";
    env->pending_exception = env->make(std::move(error));
  }
  // Written only on failure; callers leave their status variable uninitialised and read it only
  // when this returns true.
  status = b.failure_status;
  return true;
}

napi_status make_error(napi_env env, Kind kind, napi_value code, napi_value message,
                       napi_value* result) {
  // Both error constructors come through here, and the message must be a string handle. Of the
  // code, only its presence is kept, not its text.
  if (message == nullptr || message->kind != Kind::String) {
    return napi_string_expected;
  }
  napi_value__ error;
  error.kind = kind;
  error.text = message->text;
  error.has_code = code != nullptr;
  *result = env->make(std::move(error));
  return napi_ok;
}

// Stays -1 in the parent; run_in_child_impl sets it in the child after the fork.
int log_fd = -1;

// The rewind is needed because the child's writes moved the file offset that both processes share;
// without it, reading would begin at the end of the output.
std::string read_all(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace

RegisterModule load_addon() {
  // With RTLD_NOW, undefined references are bound during the load, so one that cannot be resolved
  // makes dlopen return null here. The handle is not closed, which keeps the returned entry point
  // valid.
  void* addon = dlopen(TESSALINE_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
  if (addon == nullptr) throw std::runtime_error(dlerror());
  void* entry = dlsym(addon, "napi_register_module_v1");
  if (entry == nullptr) throw std::runtime_error(dlerror());
  return reinterpret_cast<RegisterModule>(entry);
}

std::string call(napi_env env, napi_value function, std::vector<napi_value> arguments) {
  if (function == nullptr || function->kind != Kind::Function) {
    return "not a function";
  }
  // The callback info lives on this stack frame, so the add-on may use it only until its callback
  // returns.
  napi_callback_info__ info{std::move(arguments), function->data};
  napi_value result = function->callback(env, &info);
  // A pending exception takes precedence over the result, and it is cleared so that the next call
  // on this environment starts without one.
  if (napi_value error = env->pending_exception) {
    env->pending_exception = nullptr;
    std::string outcome = error->kind == Kind::TypeError ? "threw TypeError "
                          : error->kind == Kind::Error   ? "threw Error "
                                                         : "threw value ";
    outcome += error->text;
    if (error->has_code) outcome += " (code)";
    // Makes a callback that both throws and returns a handle distinguishable from one that only
    // throws.
    if (result != nullptr) outcome += " and returned a value";
    return outcome;
  }
  // A null result is reported apart from a handle to undefined, which gives "returned a
  // non-string".
  if (result == nullptr) return "returned nothing";
  if (result->kind != Kind::String) return "returned a non-string";
  return "string " + result->text;
}

std::string describe_export(napi_value exports) {
  // Uses find because indexing the map would insert a null entry for a missing name.
  auto found = exports->properties.find("processMarkdown");
  if (found == exports->properties.end()) return "absent";
  napi_value function = found->second;
  if (function->kind != Kind::Function) return "not a function";
  return "function " + function->text + (function->data != nullptr ? " with data" : "");
}

void log_line(const std::string& line) {
  // The line goes out in a single unbuffered write, so it is in the log even if the child aborts
  // right after. Outside a child the descriptor is -1, the write fails and the process aborts.
  std::string text = line + "\n";
  if (::write(log_fd, text.data(), text.size()) < 0) std::abort();
}

std::string temp_file(const std::string& content) {
  // A writable array, because mkstemp replaces the trailing X characters in place with the name it
  // picked.
  char path[] = "/tmp/tessaline-host-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0 ||
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    throw std::runtime_error("cannot write a temporary file");
  }
  ::close(fd);
  return path;
}

ChildResult run_in_child_impl(void (*body)(void*), void* context) {
  // In-memory files, created before the fork so that both processes hold them. Unlike a pipe they
  // need no reader while the child runs, so long output cannot block it.
  int log = ::memfd_create("log", 0);
  int out = ::memfd_create("stdout", 0);
  int err = ::memfd_create("stderr", 0);
  // Text still buffered in the parent would otherwise be copied into the child and flushed into
  // its captured output as well.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    log_fd = log;
    body(context);
    // _exit skips the flushing of stdio buffers and the exit handlers, so buffered output must be
    // flushed by hand; skipping the handlers keeps the parent's test program from being wound down
    // in the child.
    std::fflush(nullptr);
    ::_exit(0);
  }
  ChildResult result;
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Read only after waitpid, when the child has ended and its output is complete.
  result.log = read_all(log);
  result.stdout_text = read_all(out);
  result.stderr_text = read_all(err);
#ifdef FAKE_HOST_EMULATOR_ABORT_NOTE
  // An emulator reports the child's abort on the child's own stderr.
  const std::string note = FAKE_HOST_EMULATOR_ABORT_NOTE;
  std::string& text = result.stderr_text;
  // The note is removed only after an abort and only at the very end, so the same expected text
  // holds with and without an emulator.
  if (result.signal == SIGABRT && text.ends_with(note)) {
    text.erase(text.size() - note.size());
  }
#endif
  ::close(log);
  ::close(out);
  ::close(err);
  return result;
}

}  // namespace fake_host

// The host's Node-API, as far as the add-on uses it.
extern "C" {

using fake_host::fails;

#ifndef FAKE_HOST_WITHOUT_GET_VERSION
napi_status napi_get_version(napi_env env, std::uint32_t* result) {
  // Counted before the failure check, so a call that is told to fail counts too.
  ++fake_host::get_version_calls();
  napi_status status;
  if (fails(env, "napi_get_version", status)) return status;
  *result = fake_host::behaviour().version;
  return napi_ok;
}
#endif

napi_status napi_create_function(napi_env env, const char* name, std::size_t length,
                                 napi_callback callback, void* data, napi_value* result) {
  napi_status status;
  if (fails(env, "napi_create_function", status)) return status;
  napi_value__ function;
  function.kind = Kind::Function;
  // Takes exactly length bytes, so the caller must pass the real length of the name.
  function.text.assign(name, length);
  function.callback = callback;
  function.data = data;
  *result = env->make(std::move(function));
  return napi_ok;
}

napi_status napi_create_string_utf8(napi_env env, const char* text, std::size_t length,
                                    napi_value* result) {
  napi_status status;
  if (fails(env, "napi_create_string_utf8", status)) return status;
  // SIZE_MAX stands for a null-terminated text whose length is to be measured; any other length is
  // taken as it is.
  std::string value = length == SIZE_MAX ? std::string(text) : std::string(text, length);
  const std::string& refused = fake_host::behaviour().refused_string_prefix;
  // Every string starts with the empty string, so without the first test the default setting would
  // refuse them all.
  if (!refused.empty() && value.starts_with(refused)) return napi_invalid_arg;
  *result = env->string(std::move(value));
  (*result)->made_by = "napi_create_string_utf8";
  return napi_ok;
}

#ifndef FAKE_HOST_WITHOUT_STRING_FORMS
napi_status napi_adjust_external_memory(napi_env env, std::int64_t change, std::int64_t* result) {
  // The change may be negative; reports of +100 and then -100 bring the balance back to where it
  // was.
  env->external_memory += change;
  *result = env->external_memory;
  return napi_ok;
}

napi_status napi_create_string_utf16(napi_env env, const char16_t* units, std::size_t length,
                                     napi_value* result) {
  napi_status status;
  if (fails(env, "napi_create_string_utf16", status)) return status;
  *result = env->string(utf8_of(units, length));
  (*result)->made_by = "napi_create_string_utf16";
  return napi_ok;
}

#ifndef FAKE_HOST_WITHOUT_EXTERNAL_STRINGS
// The external-string functions: the string is stored as UTF-8 like the
// others; the buffer is kept (and must stay intact) or let go as the
// behaviour says.
static napi_status make_external(napi_env env, const char* name, std::string text, void* data,
                                 std::size_t length, bool utf16, napi_finalize finalize, void* hint,
                                 napi_value* result, bool* copied) {
  napi_status status;
  // On an injected failure no string is made and the finaliser is not run, so the buffer remains
  // the caller's.
  if (fails(env, name, status)) return status;
  using Mode = fake_host::Behaviour::ExternalStrings;
  const Mode mode = fake_host::behaviour().external_strings;
  *result = env->string(text);
  (*result)->made_by = name;
  *copied = mode == Mode::Copy;
  // The string made above has its own copy of the text, so it does not depend on the buffer in any
  // mode. Here the text is moved into the record as the snapshot that collect() compares with the
  // buffer.
  if (mode == Mode::Keep) {
    env->finalisers.push_back({finalize, data, hint, std::move(text), length, utf16});
  } else {
    // Copy and FinaliseAtOnce both end here and differ only in the value of copied; the buffer may
    // be gone once this returns, before the add-on sees the result.
    finalize(env, data, hint);
  }
  return napi_ok;
}

napi_status node_api_create_external_string_latin1(napi_env env, char* text, std::size_t length,
                                                   napi_finalize finalize, void* hint,
                                                   napi_value* result, bool* copied) {
  // The add-on hands over ASCII only, whose Latin-1 and UTF-8 forms agree.
  return make_external(env, "node_api_create_external_string_latin1", std::string(text, length),
                       text, length, false, finalize, hint, result, copied);
}

napi_status node_api_create_external_string_utf16(napi_env env, char16_t* units, std::size_t length,
                                                  napi_finalize finalize, void* hint,
                                                  napi_value* result, bool* copied) {
  return make_external(env, "node_api_create_external_string_utf16", utf8_of(units, length), units,
                       length, true, finalize, hint, result, copied);
}
#endif
#endif

napi_status napi_set_property(napi_env env, napi_value object, napi_value key, napi_value value) {
  napi_status status;
  if (fails(env, "napi_set_property", status)) return status;
  if (object->kind != Kind::Object || key->kind != Kind::String) {
    return napi_invalid_arg;
  }
  // Setting a key a second time replaces the earlier value.
  object->properties[key->text] = value;
  return napi_ok;
}

napi_status napi_get_cb_info(napi_env env, napi_callback_info info, std::size_t* argc,
                             napi_value* argv, napi_value* this_arg, void** data) {
  napi_status status;
  if (fails(env, "napi_get_cb_info", status)) return status;
  if (argv != nullptr) {
    // On entry argc is the capacity of argv, and it is overwritten only after this loop. With
    // capacity 3 and one argument, argv[1] and argv[2] become undefined and argc becomes 1; with
    // capacity 2 and four arguments, two are copied and argc becomes 4.
    for (std::size_t i = 0; i < *argc; ++i) {
      argv[i] = i < info->arguments.size() ? info->arguments[i] : env->undefined();
    }
  }
  if (argc != nullptr) *argc = info->arguments.size();
  if (this_arg != nullptr) *this_arg = env->undefined();
  if (data != nullptr) *data = info->data;
  return napi_ok;
}

napi_status napi_typeof(napi_env env, napi_value value, napi_valuetype* result) {
  napi_status status;
  if (fails(env, "napi_typeof", status)) return status;
  switch (value->kind) {
    case Kind::Undefined:
      *result = napi_undefined;
      break;
    case Kind::Boolean:
      *result = napi_boolean;
      break;
    case Kind::String:
      *result = napi_string;
      break;
    case Kind::Function:
      *result = napi_function;
      break;
    // Plain objects and both kinds of error are reported as objects.
    default:
      *result = napi_object;
      break;
  }
  return napi_ok;
}

napi_status napi_get_value_string_utf8(napi_env env, napi_value value, char* buffer,
                                       std::size_t size, std::size_t* result) {
  napi_status status;
  if (fails(env, "napi_get_value_string_utf8", status)) return status;
  if (value->kind != Kind::String) return napi_string_expected;
  // A null buffer asks for the length alone, in bytes and without the terminator, so a caller
  // needs one byte more than this.
  if (buffer == nullptr) {
    *result = value->text.size();
    return napi_ok;
  }
  // One byte is reserved for the terminator: "hello" with size 4 gives "hel" and a count of 3.
  // With size 0 nothing is written, not even the terminator.
  std::size_t count = size == 0 ? 0 : std::min(value->text.size(), size - 1);
  std::memcpy(buffer, value->text.data(), count);
  if (size != 0) buffer[count] = '\0';
  *result = count;
  return napi_ok;
}

#ifndef FAKE_HOST_WITHOUT_GET_VALUE_BOOL
napi_status napi_get_value_bool(napi_env env, napi_value value, bool* result) {
  napi_status status;
  if (fails(env, "napi_get_value_bool", status)) return status;
  // Values of other kinds are refused, not coerced to a boolean.
  if (value->kind != Kind::Boolean) return napi_boolean_expected;
  *result = value->boolean;
  return napi_ok;
}
#endif

napi_status napi_create_error(napi_env env, napi_value code, napi_value message,
                              napi_value* result) {
  napi_status status;
  if (fails(env, "napi_create_error", status)) return status;
  return fake_host::make_error(env, Kind::Error, code, message, result);
}

napi_status napi_create_type_error(napi_env env, napi_value code, napi_value message,
                                   napi_value* result) {
  napi_status status;
  if (fails(env, "napi_create_type_error", status)) return status;
  return fake_host::make_error(env, Kind::TypeError, code, message, result);
}

napi_status napi_throw(napi_env env, napi_value error) {
  napi_status status;
  if (fails(env, "napi_throw", status)) return status;
  // The first exception wins; a second throw is refused until the first has been cleared.
  if (env->pending_exception != nullptr) return napi_pending_exception;
  // Throwing only records the error. The callback runs on, and call() reports the exception after
  // it returns.
  env->pending_exception = error;
  return napi_ok;
}

// Does not ask fails(), so this query keeps working while another call is made to fail and leaves
// an exception behind.
napi_status napi_is_exception_pending(napi_env env, bool* result) {
  *result = env->pending_exception != nullptr;
  return napi_ok;
}

napi_status napi_get_and_clear_last_exception(napi_env env, napi_value* result) {
  *result = env->pending_exception != nullptr ? env->pending_exception : env->undefined();
  env->pending_exception = nullptr;
  return napi_ok;
}

// The functions of markdownToHtml, renderMarkdown and their asynchronous
// forms exist so that the add-on resolves them; the tests run those
// functions under Node.js, not here.
napi_status napi_get_undefined() { return napi_generic_failure; }
// With C linkage the symbol name carries no parameter types, so a lookup by name finds these
// although they take no parameters.
napi_status napi_get_null() { return napi_generic_failure; }
#ifndef FAKE_HOST_WITHOUT_CREATE_OBJECT
// Left out when the macro is defined, so that the lookup of this one name fails while its
// neighbours are still found.
napi_status napi_create_object() { return napi_generic_failure; }
#endif
napi_status napi_create_array_with_length() { return napi_generic_failure; }
napi_status napi_create_uint32() { return napi_generic_failure; }
napi_status napi_set_element() { return napi_generic_failure; }
napi_status napi_get_element() { return napi_generic_failure; }
napi_status napi_set_named_property() { return napi_generic_failure; }
napi_status napi_get_named_property() { return napi_generic_failure; }
napi_status napi_get_property_names() { return napi_generic_failure; }
napi_status napi_get_array_length() { return napi_generic_failure; }
napi_status napi_is_array() { return napi_generic_failure; }
napi_status napi_is_typedarray() { return napi_generic_failure; }
napi_status napi_get_typedarray_info() { return napi_generic_failure; }
napi_status napi_coerce_to_string() { return napi_generic_failure; }
napi_status napi_call_function() { return napi_generic_failure; }
napi_status napi_open_handle_scope() { return napi_generic_failure; }
napi_status napi_close_handle_scope() { return napi_generic_failure; }
napi_status napi_create_promise() { return napi_generic_failure; }
napi_status napi_resolve_deferred() { return napi_generic_failure; }
napi_status napi_reject_deferred() { return napi_generic_failure; }
napi_status napi_create_async_work() { return napi_generic_failure; }
napi_status napi_queue_async_work() { return napi_generic_failure; }
napi_status napi_delete_async_work() { return napi_generic_failure; }

}  // extern "C"
