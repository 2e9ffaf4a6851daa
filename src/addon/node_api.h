// The slice of Node-API's C interface that the add-on uses, declared here
// because the add-on builds without Node.js headers: the handle types, the
// status and value-type enumerations, and the signature of each function it
// resolves from the host at load time. The layout follows the stable C ABI.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The handle structs are declared but never defined here, so code can only store these pointers
// and pass them back to the host. Distinct tags stop one kind of handle being passed where another
// is expected.
typedef struct napi_env__* napi_env;
typedef struct napi_value__* napi_value;
// Valid only while the callback that received it runs; get_cb_info reads the arguments and the
// receiver out of it.
typedef struct napi_callback_info__* napi_callback_info;

// The numbers cross the C ABI and come from position alone: napi_ok is 0, napi_pending_exception
// 10, napi_cannot_run_js 23. Inserting, removing or reordering an entry would make later host
// statuses read as the wrong name, so new ones go at the end.
typedef enum {
  // Out parameters such as the uninitialised `result` in create_result_bytes are read only after
  // this status.
  napi_ok,
  napi_invalid_arg,
  napi_object_expected,
  napi_string_expected,
  napi_name_expected,
  napi_function_expected,
  napi_number_expected,
  napi_boolean_expected,
  napi_array_expected,
  napi_generic_failure,
  napi_pending_exception,
  napi_cancelled,
  napi_escape_called_twice,
  napi_handle_scope_mismatch,
  napi_callback_scope_mismatch,
  napi_queue_full,
  napi_closing,
  napi_bigint_expected,
  napi_date_expected,
  napi_arraybuffer_expected,
  napi_detachable_arraybuffer_expected,
  napi_would_deadlock,
  // Concerns external buffers, not strings: create_buffer_copy copies its bytes, and the external
  // string calls report a copy through their bool out parameter instead.
  napi_no_external_buffers_allowed,
  napi_cannot_run_js,
} napi_status;

// Numbered by position like napi_status, from napi_undefined at 0 to napi_bigint at 9. Unlike
// JavaScript's typeof, null has a value of its own here.
typedef enum {
  napi_undefined,
  napi_null,
  napi_boolean,
  napi_number,
  napi_string,
  napi_symbol,
  // Arrays and typed arrays report this too, so telling them apart takes the separate is_check
  // calls.
  napi_object,
  napi_function,
  napi_external,
  napi_bigint,
} napi_valuetype;

// The host calls this through a C interface, so C++ exceptions such as InternalFailure have to be
// caught before it returns.
typedef napi_value (*napi_callback)(napi_env env, napi_callback_info info);
// The hint carries the owner: free_handed_buffer ignores the data pointer and frees the
// HandedBuffer passed as hint. It has to cope with a null env and with running before the creating
// call has returned.
typedef void (*napi_finalize)(napi_env env, void* finalize_data, void* finalize_hint);

// The conversion options, the result objects and the asynchronous forms.
typedef struct napi_handle_scope__* napi_handle_scope;
// Settled exactly once, by resolving or rejecting; that call also frees it, so the handle must not
// be used again.
typedef struct napi_deferred__* napi_deferred;
typedef struct napi_async_work__* napi_async_work;

// Also numbered by position, from napi_int8_array at 0 to napi_biguint64_array at 10;
// get_typedarray_info writes one of these.
typedef enum {
  napi_int8_array,
  // A Buffer reports this value, while a Uint8ClampedArray has its own, although both hold one
  // byte per element.
  napi_uint8_array,
  napi_uint8_clamped_array,
  napi_int16_array,
  napi_uint16_array,
  napi_int32_array,
  napi_uint32_array,
  napi_float32_array,
  napi_float64_array,
  napi_bigint64_array,
  napi_biguint64_array,
} napi_typedarray_type;

// Runs on a worker thread, where JavaScript values must not be touched; whatever it needs has to
// be in `data` before the work is queued.
typedef void (*napi_async_execute_callback)(napi_env env, void* data);
// Runs back on the environment's thread, where a promise can be settled and the work deleted. A
// status of napi_cancelled means the execute callback never ran, so `data` holds no result.
typedef void (*napi_async_complete_callback)(napi_env env, napi_status status, void* data);

}  // extern "C"

namespace tessaline::addon {

// One pointer type per Node-API function, named after the function.
namespace node_api_fn {
using get_version = napi_status (*)(napi_env, std::uint32_t*);
using create_function = napi_status (*)(napi_env, const char*, std::size_t, napi_callback, void*,
                                        napi_value*);
using create_string_utf8 = napi_status (*)(napi_env, const char*, std::size_t, napi_value*);
using set_property = napi_status (*)(napi_env, napi_value, napi_value, napi_value);
using get_cb_info = napi_status (*)(napi_env, napi_callback_info, std::size_t*, napi_value*,
                                    napi_value*, void**);
using type_of = napi_status (*)(napi_env, napi_value, napi_valuetype*);
using get_value_string_utf8 = napi_status (*)(napi_env, napi_value, char*, std::size_t,
                                              std::size_t*);
using get_value_bool = napi_status (*)(napi_env, napi_value, bool*);
using create_error = napi_status (*)(napi_env, napi_value, napi_value, napi_value*);
using throw_error = napi_status (*)(napi_env, napi_value);
using is_exception_pending = napi_status (*)(napi_env, bool*);
using get_and_clear_last_exception = napi_status (*)(napi_env, napi_value*);

// The conversion options, the result objects and the asynchronous forms.
using get_value = napi_status (*)(napi_env, napi_value*);  // undefined, null
using create_object = napi_status (*)(napi_env, napi_value*);
using create_array_with_length = napi_status (*)(napi_env, std::size_t, napi_value*);
using create_uint32 = napi_status (*)(napi_env, std::uint32_t, napi_value*);
using set_element = napi_status (*)(napi_env, napi_value, std::uint32_t, napi_value);
using get_element = napi_status (*)(napi_env, napi_value, std::uint32_t, napi_value*);
using set_named_property = napi_status (*)(napi_env, napi_value, const char*, napi_value);
using get_named_property = napi_status (*)(napi_env, napi_value, const char*, napi_value*);
using get_property_names = napi_status (*)(napi_env, napi_value, napi_value*);
using get_array_length = napi_status (*)(napi_env, napi_value, std::uint32_t*);
using is_check = napi_status (*)(napi_env, napi_value, bool*);  // is_array, is_typedarray
using get_typedarray_info = napi_status (*)(napi_env, napi_value, napi_typedarray_type*,
                                            std::size_t*, void**, napi_value*, std::size_t*);
using coerce_to_string = napi_status (*)(napi_env, napi_value, napi_value*);
using call_function = napi_status (*)(napi_env, napi_value, napi_value, std::size_t,
                                      const napi_value*, napi_value*);
using open_handle_scope = napi_status (*)(napi_env, napi_handle_scope*);
using close_handle_scope = napi_status (*)(napi_env, napi_handle_scope);
using create_promise = napi_status (*)(napi_env, napi_deferred*, napi_value*);
using settle_deferred = napi_status (*)(napi_env, napi_deferred, napi_value);
using create_async_work = napi_status (*)(napi_env, napi_value, napi_value,
                                          napi_async_execute_callback, napi_async_complete_callback,
                                          void*, napi_async_work*);
using async_work_call = napi_status (*)(napi_env, napi_async_work);  // queue, delete

// Optional: a host that lacks them is served by create_string_utf8.
using adjust_external_memory = napi_status (*)(napi_env, std::int64_t, std::int64_t*);
using get_value_string_utf16 = napi_status (*)(napi_env, napi_value, char16_t*, std::size_t,
                                               std::size_t*);
using create_buffer_copy = napi_status (*)(napi_env, std::size_t, const void*, void**, napi_value*);
using create_string_utf16 = napi_status (*)(napi_env, const char16_t*, std::size_t, napi_value*);
using create_external_string_latin1 = napi_status (*)(napi_env, char*, std::size_t, napi_finalize,
                                                      void*, napi_value*, bool*);
using create_external_string_utf16 = napi_status (*)(napi_env, char16_t*, std::size_t,
                                                     napi_finalize, void*, napi_value*, bool*);
}  // namespace node_api_fn

}  // namespace tessaline::addon
