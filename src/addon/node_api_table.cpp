#include "addon/node_api_table.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "addon/fatal.h"
#include "addon/glibc_compat.h"

namespace tessaline::addon {
namespace {

// Stands in for a Node-API function the host has not (yet) provided; the
// parameter list is deduced from the entry it initialises.
template <typename... Args>
napi_status unloaded(Args...) {
  end_process("Node-API symbol has not been loaded");
}

constinit NodeApiTable table = {
    .create_function = unloaded,
    .create_string_utf8 = unloaded,
    .set_property = unloaded,
    .get_cb_info = unloaded,
    .type_of = unloaded,
    .get_value_string_utf8 = unloaded,
    .get_value_bool = unloaded,
    .create_error = unloaded,
    .create_type_error = unloaded,
    .throw_error = unloaded,
    .is_exception_pending = unloaded,
    .get_and_clear_last_exception = unloaded,
    // The conversion options, the result objects and the asynchronous forms.
    .get_undefined = unloaded,
    .get_null = unloaded,
    .create_object = unloaded,
    .create_array_with_length = unloaded,
    .create_uint32 = unloaded,
    .set_element = unloaded,
    .get_element = unloaded,
    .set_named_property = unloaded,
    .get_named_property = unloaded,
    .get_property_names = unloaded,
    .get_array_length = unloaded,
    .is_array = unloaded,
    .is_typedarray = unloaded,
    .get_typedarray_info = unloaded,
    .coerce_to_string = unloaded,
    .call_function = unloaded,
    .open_handle_scope = unloaded,
    .close_handle_scope = unloaded,
    .create_promise = unloaded,
    .resolve_deferred = unloaded,
    .reject_deferred = unloaded,
    .create_async_work = unloaded,
    .queue_async_work = unloaded,
    .delete_async_work = unloaded,
    .adjust_external_memory = nullptr,
    .create_string_utf16 = nullptr,
    .create_buffer_copy = nullptr,
    .get_value_string_utf16 = nullptr,
    .create_external_string_latin1 = nullptr,
    .create_external_string_utf16 = nullptr,
};

enum class SetupState : unsigned char { NotRun, Running, Done };
constinit std::atomic<SetupState> setup_state{SetupState::NotRun};
constinit std::atomic<SetupState> extras_state{SetupState::NotRun};

// Runs `setup` once in the process; a thread that finds it running waits
// until it is done.
template <typename Setup>
void run_once(std::atomic<SetupState>& state_flag, Setup setup) {
  SetupState state = state_flag.load(std::memory_order_acquire);
  if (state == SetupState::Done) return;
  if (state == SetupState::NotRun &&
      state_flag.compare_exchange_strong(state, SetupState::Running, std::memory_order_acquire)) {
    setup();
    state_flag.store(SetupState::Done, std::memory_order_release);
    state_flag.notify_all();
    return;
  }
  while ((state = state_flag.load(std::memory_order_acquire)) != SetupState::Done) {
    state_flag.wait(state, std::memory_order_acquire);
  }
}

void* open_host() {
  void* host = dlopen(nullptr, RTLD_LAZY);
  if (host == nullptr) {
    const char* error = dlerror();
    end_process(std::string("Failed to open the host program's symbols: ") +
                (error ? error : "unknown error"));
  }
  return host;
}

// Looks `name` up in the host; a missing function keeps its placeholder and
// is reported with the loader's own description of the failed lookup.
template <typename Fn>
void resolve(void* host, const char* name, Fn& entry) {
  dlerror();
  void* symbol = dlsym(host, name);
  if (const char* error = dlerror()) {
    std::fprintf(stderr, "WARN: %s\n", error);
    return;
  }
  if (symbol == nullptr) {
    std::fprintf(stderr, "WARN: %s: symbol has a null address\n", name);
    return;
  }
  entry = reinterpret_cast<Fn>(symbol);
}

// Looks up a function the add-on can do without: when the host lacks it the
// entry stays null, quietly, and the caller takes its fallback.
template <typename Fn>
void resolve_optional(void* host, const char* name, Fn& entry) {
  dlerror();
  void* symbol = dlsym(host, name);
  if (dlerror() == nullptr && symbol != nullptr) entry = reinterpret_cast<Fn>(symbol);
}

void node_api_setup(napi_env env) {
  void* host = open_host();

  dlerror();
  void* get_version_symbol = dlsym(host, "napi_get_version");
  if (const char* error = dlerror(); error || get_version_symbol == nullptr) {
    end_process(std::string("Failed to find N-API version: ") +
                (error ? error : "napi_get_version has a null address"));
  }
  auto get_version = reinterpret_cast<node_api_fn::get_version>(get_version_symbol);
  std::uint32_t version = 0;
  if (napi_status status = get_version(env, &version); status != napi_ok) {
    end_process("napi_get_version answered with status " + std::to_string(status));
  }
  if (version < kRequiredNodeApiVersion) {
    std::fprintf(stderr,
                 "Minimum required Node-API version %u, found %u.\n\n"
                 "See the Node-API support matrix for more details: "
                 "https://nodejs.org/api/n-api.html#node-api-version-matrix\n",
                 static_cast<unsigned>(kRequiredNodeApiVersion), static_cast<unsigned>(version));
  }

  resolve(host, "napi_create_function", table.create_function);
  resolve(host, "napi_create_string_utf8", table.create_string_utf8);
  resolve(host, "napi_set_property", table.set_property);
  resolve(host, "napi_get_cb_info", table.get_cb_info);
  resolve(host, "napi_typeof", table.type_of);
  resolve(host, "napi_get_value_string_utf8", table.get_value_string_utf8);
  resolve(host, "napi_get_value_bool", table.get_value_bool);
  resolve(host, "napi_create_error", table.create_error);
  resolve(host, "napi_create_type_error", table.create_type_error);
  resolve(host, "napi_throw", table.throw_error);
  resolve(host, "napi_is_exception_pending", table.is_exception_pending);
  resolve(host, "napi_get_and_clear_last_exception", table.get_and_clear_last_exception);
  resolve_optional(host, "napi_adjust_external_memory", table.adjust_external_memory);
  resolve_optional(host, "napi_create_string_utf16", table.create_string_utf16);
  resolve_optional(host, "node_api_create_external_string_latin1",
                   table.create_external_string_latin1);
  resolve_optional(host, "node_api_create_external_string_utf16",
                   table.create_external_string_utf16);

  // The functions stay valid after the handle is closed: they belong to the
  // host program, which is never unloaded.
  dlclose(host);
}

// What only the functions beside processMarkdown need. Each lookup reads a
// few pages of the host's symbol tables (some 15 KB each on Node.js, which
// exports a great many symbols), so they wait for the first call that
// needs them.
void extras_setup() {
  void* host = open_host();
  resolve_optional(host, "napi_create_buffer_copy", table.create_buffer_copy);
  resolve_optional(host, "napi_get_value_string_utf16", table.get_value_string_utf16);
  resolve(host, "napi_get_undefined", table.get_undefined);
  resolve(host, "napi_get_null", table.get_null);
  resolve(host, "napi_create_object", table.create_object);
  resolve(host, "napi_create_array_with_length", table.create_array_with_length);
  resolve(host, "napi_create_uint32", table.create_uint32);
  resolve(host, "napi_set_element", table.set_element);
  resolve(host, "napi_get_element", table.get_element);
  resolve(host, "napi_set_named_property", table.set_named_property);
  resolve(host, "napi_get_named_property", table.get_named_property);
  resolve(host, "napi_get_property_names", table.get_property_names);
  resolve(host, "napi_get_array_length", table.get_array_length);
  resolve(host, "napi_is_array", table.is_array);
  resolve(host, "napi_is_typedarray", table.is_typedarray);
  resolve(host, "napi_get_typedarray_info", table.get_typedarray_info);
  resolve(host, "napi_coerce_to_string", table.coerce_to_string);
  resolve(host, "napi_call_function", table.call_function);
  resolve(host, "napi_open_handle_scope", table.open_handle_scope);
  resolve(host, "napi_close_handle_scope", table.close_handle_scope);
  resolve(host, "napi_create_promise", table.create_promise);
  resolve(host, "napi_resolve_deferred", table.resolve_deferred);
  resolve(host, "napi_reject_deferred", table.reject_deferred);
  resolve(host, "napi_create_async_work", table.create_async_work);
  resolve(host, "napi_queue_async_work", table.queue_async_work);
  resolve(host, "napi_delete_async_work", table.delete_async_work);

  // The functions stay valid after the handle is closed: they belong to the
  // host program, which is never unloaded.
  dlclose(host);
}

}  // namespace

void ensure_node_api_setup(napi_env env) {
  run_once(setup_state, [env] { node_api_setup(env); });
}

void ensure_node_api_extras() { run_once(extras_state, extras_setup); }

const NodeApiTable& node_api() { return table; }

}  // namespace tessaline::addon
