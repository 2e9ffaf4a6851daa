// The process-wide table of the host's Node-API functions. Every entry starts
// as a placeholder that ends the process when called; the one-time setup run
// by the first registration replaces each entry the host provides. After the
// setup the table is only read, from any thread.
#pragma once

#include "addon/node_api.h"

namespace tessaline::addon {

struct NodeApiTable {
  node_api_fn::create_function create_function;
  node_api_fn::create_string_utf8 create_string_utf8;
  node_api_fn::set_property set_property;
  node_api_fn::get_cb_info get_cb_info;
  node_api_fn::type_of type_of;
  node_api_fn::get_value_string_utf8 get_value_string_utf8;
  node_api_fn::get_value_bool get_value_bool;
  node_api_fn::create_error create_error;
  node_api_fn::create_error create_type_error;
  node_api_fn::throw_error throw_error;
  node_api_fn::is_exception_pending is_exception_pending;
  node_api_fn::get_and_clear_last_exception get_and_clear_last_exception;

  // The conversion options, the result objects and the asynchronous forms:
  // found by ensure_node_api_extras.
  node_api_fn::get_value get_undefined;
  node_api_fn::get_value get_null;
  node_api_fn::create_object create_object;
  node_api_fn::create_array_with_length create_array_with_length;
  node_api_fn::create_uint32 create_uint32;
  node_api_fn::set_element set_element;
  node_api_fn::get_element get_element;
  node_api_fn::set_named_property set_named_property;
  node_api_fn::get_named_property get_named_property;
  node_api_fn::get_property_names get_property_names;
  node_api_fn::get_array_length get_array_length;
  node_api_fn::is_check is_array;
  node_api_fn::is_check is_typedarray;
  node_api_fn::get_typedarray_info get_typedarray_info;
  node_api_fn::coerce_to_string coerce_to_string;
  node_api_fn::call_function call_function;
  node_api_fn::open_handle_scope open_handle_scope;
  node_api_fn::close_handle_scope close_handle_scope;
  node_api_fn::create_promise create_promise;
  node_api_fn::settle_deferred resolve_deferred;
  node_api_fn::settle_deferred reject_deferred;
  node_api_fn::create_async_work create_async_work;
  node_api_fn::async_work_call queue_async_work;
  node_api_fn::async_work_call delete_async_work;

  // Optional entries stay null when the host lacks them; the last two are
  // found by ensure_node_api_extras.
  node_api_fn::adjust_external_memory adjust_external_memory;
  node_api_fn::create_string_utf16 create_string_utf16;
  node_api_fn::create_buffer_copy create_buffer_copy;
  node_api_fn::get_value_string_utf16 get_value_string_utf16;
  node_api_fn::create_external_string_latin1 create_external_string_latin1;
  node_api_fn::create_external_string_utf16 create_external_string_utf16;
};

// The Node-API version the add-on asks of its host.
inline constexpr std::uint32_t kRequiredNodeApiVersion = 8;

// Runs `node_api_setup` with `env` unless it has already run in this
// process; a thread that finds the setup running waits for it to finish.
void ensure_node_api_setup(napi_env env);

// Finds the entries that only the functions beside processMarkdown use,
// unless that has been done in this process: their calls run it first.
void ensure_node_api_extras();

// The table; complete once `ensure_node_api_setup` and
// `ensure_node_api_extras` have returned.
const NodeApiTable& node_api();

}  // namespace tessaline::addon
