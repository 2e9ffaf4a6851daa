// The highlight option: a JavaScript function called once per code block
// with the block's text and language. What it returns (a string, or
// undefined for the default) is written inside <pre><code>; an exception it
// throws stays pending and ends the conversion by raising ScriptThrew.
#pragma once

#include "addon/node_api.h"
#include "html/render_options.h"

namespace tessaline::addon {

class JsHighlighter final : public CodeHighlighter {
 public:
  JsHighlighter(napi_env env, napi_value function) : env_(env), function_(function) {}

  bool highlight(std::string_view code, std::string_view language, std::string& out) override;

 private:
  napi_env env_;
  napi_value function_;
};

}  // namespace tessaline::addon
