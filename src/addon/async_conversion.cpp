/*
 * Runs a Markdown conversion off the JavaScript thread and gives the caller a promise for it.
 * queue() reads the arguments and puts a Conversion on the heap, and that one object then travels
 * through the call: execute() fills in its document or its out-of-memory flag on a pool thread,
 * and complete() reads them back on the JavaScript thread to settle the promise. These steps
 * follow one another, so the shared object needs no lock.
 */
#include "addon/async_conversion.h"

#include <memory>
#include <new>
#include <optional>

#include "addon/conversion_options.h"
#include "addon/internal_failure.h"
#include "addon/js_objects.h"
#include "addon/js_values.h"
#include "addon/node_api_table.h"
#include "addon/registration.h"
#include "addon/render_markdown.h"

namespace tessaline::addon {
namespace {

struct Conversion {
  ConversionRequest request;
  ResultShape shape = ResultShape::Html;
  RenderedDocument document;
  // Carries an allocation failure from the pool thread to complete(), since no JavaScript error
  // can be made in execute().
  bool out_of_memory = false;
  napi_deferred deferred = nullptr;
  napi_async_work work = nullptr;
};

// On a thread of the pool: no JavaScript value is touched here.
void execute(napi_env, void* data) {
  auto* conversion = static_cast<Conversion*>(data);
  try {
    render_document(conversion->request.source.view(), conversion->request.options,
                    conversion->document);
  } catch (const std::bad_alloc&) {
    conversion->out_of_memory = true;
    // A half-written document is dropped here, which returns its memory before the error is made.
    conversion->document = RenderedDocument();
  }
  // The source is not needed after rendering, so its memory goes back now instead of waiting for
  // the JavaScript thread to reach complete().
  conversion->request.source = ByteBuffer();
}

napi_value error_value(napi_env env, std::string_view message) {
  napi_value text = js_string(env, message);
  napi_value error;
  check_creation_status(node_api().create_error(env, nullptr, text, &error), "napi_create_error");
  return error;
}

// Back on the JavaScript thread: settles the promise and frees everything.
void complete(napi_env env, napi_status status, void* data) {
  // Takes over the ownership that queue() released, so each way out of this function frees the
  // Conversion.
  std::unique_ptr<Conversion> conversion(static_cast<Conversion*>(data));
  const NodeApiTable& api = node_api();
  api.delete_async_work(env, conversion->work);
  try {
    // Cancelled work did not go through execute(), so the document is still empty and must not be
    // handed out as a result.
    if (status == napi_cancelled) {
      api.reject_deferred(env, conversion->deferred, error_value(env, "conversion cancelled"));
    } else if (conversion->out_of_memory) {
      api.reject_deferred(env, conversion->deferred, error_value(env, "out of memory"));
    } else {
      napi_value result = result_value(env, conversion->document, conversion->shape);
      api.resolve_deferred(env, conversion->deferred, result);
    }
  } catch (const InternalFailure& failure) {
    std::string message = kInternalFailurePrefix;
    // Only a failure made by with_message() adds ": " and its text; one made from a bad status
    // leaves the prefix alone.
    if (failure.message()) message += ": " + *failure.message();
    // The catch-all below does not cover exceptions thrown inside this handler, so building the
    // error needs its own guard.
    try {
      api.reject_deferred(env, conversion->deferred, error_value(env, message));
    } catch (...) {
    }
  } catch (...) {
    // The environment is closing, or memory ran out making the message:
    // nobody is left to see the promise settle.
  }
}

Outcome queue(CallContext& context, const char* function_name, ResultShape shape) {
  napi_env env = context.env();
  try {
    std::optional<ConversionRequest> request =
        read_conversion_request(context, function_name, CallForm::Async);
    if (!request) return Outcome::thrown();
    auto conversion = std::make_unique<Conversion>();
    conversion->request = std::move(*request);
    conversion->request.options.collect_headings = shape == ResultShape::Document;
    conversion->shape = shape;

    const NodeApiTable& api = node_api();
    napi_value promise;
    check_script_status(env, api.create_promise(env, &conversion->deferred, &promise),
                        "napi_create_promise");
    check_script_status(env,
                        api.create_async_work(env, nullptr, js_string(env, function_name), execute,
                                              complete, conversion.get(), &conversion->work),
                        "napi_create_async_work");
    // The status is kept so that the work is deleted before the check raises; the unique_ptr still
    // frees the Conversion on that path.
    const napi_status queued = api.queue_async_work(env, conversion->work);
    if (queued != napi_ok) {
      api.delete_async_work(env, conversion->work);
      check_script_status(env, queued, "napi_queue_async_work");
    }
    conversion.release();  // owned by the work until complete() runs
    return Outcome::value(promise);
  } catch (const ScriptThrew&) {
    // The JavaScript exception is already pending, so throwing another error here would be wrong.
    return Outcome::thrown();
  } catch (const std::bad_alloc&) {
    return throw_error(env, ErrorClass::Error, "out of memory");
  }
}

}  // namespace

Outcome markdown_to_html_async(CallContext& context) {
  return queue(context, "markdownToHtmlAsync", ResultShape::Html);
}

Outcome render_markdown_async(CallContext& context) {
  return queue(context, "renderMarkdownAsync", ResultShape::Document);
}

napi_value markdown_to_html_async_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, markdown_to_html_async);
}

napi_value render_markdown_async_trampoline(napi_env env, napi_callback_info info) noexcept {
  return run_call(env, info, render_markdown_async);
}

}  // namespace tessaline::addon
