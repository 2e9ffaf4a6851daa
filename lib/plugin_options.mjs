// Option handling shared by the bundler plugins: the dialect switch and the
// include/exclude filters that decide which module ids are Markdown.

import { describe } from './describe_value.js';
import markdownModuleExports from './markdown_module.js';

const { conversionOptions } = markdownModuleExports;

const DEFAULT_INCLUDE = /\.md$/;

// One filter entry becomes a predicate. A RegExp with the g or y flag keeps
// state in lastIndex, so it is reset before every test; otherwise every other
// id would be skipped.
function toPredicate(entry, optionName) {
  if (entry instanceof RegExp) {
    return (id) => {
      entry.lastIndex = 0;
      return entry.test(id);
    };
  }
  if (typeof entry === 'function') return (id) => Boolean(entry(id));
  throw new TypeError(
    `tessaline: option ${optionName} must be a RegExp, a function or an array of them, got ${describe(entry)}`,
  );
}

function toPredicates(value, optionName) {
  const entries = Array.isArray(value) ? value : [value];
  return entries.map((entry) => toPredicate(entry, optionName));
}

/**
 * Validates plugin options and returns `{ extensions, conversion, matches(id) }`:
 * `conversion` holds the options for the converter (every option but
 * include, exclude and filter; front matter on by default).
 * `include` defaults to ids ending in ".md"; `exclude` wins over `include`.
 * An empty `include` array matches nothing.
 */
export function resolvePluginOptions(options = {}) {
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`tessaline: options must be an object, got ${describe(options)}`);
  }
  const { extensions = true, include = DEFAULT_INCLUDE, exclude } = options;
  if (typeof extensions !== 'boolean') {
    throw new TypeError(`tessaline: option extensions must be a boolean, got ${describe(extensions)}`);
  }
  const included = toPredicates(include, 'include');
  const excluded = exclude === undefined ? [] : toPredicates(exclude, 'exclude');
  const matches = (id) =>
    typeof id === 'string' &&
    included.some((test) => test(id)) &&
    !excluded.some((test) => test(id));
  return { extensions, conversion: conversionOptions(options), matches };
}
