// The string API over tessaline.wasm: markdownToHtml, renderMarkdown and
// their asynchronous forms, with the options, checks and error texts of the
// native add-on. No host built-ins, so that it runs in browsers, workers,
// edge runtimes and Node.js alike (node.cjs is this file as CommonJS).
//
// One instance of the module converts at a time; JavaScript is single
// threaded, so calls never overlap. When a conversion leaves the module by a
// JavaScript exception (memory ran out, the highlight function threw) the
// instance's heap is in an unknown state and the instance is dropped; the
// next call makes a new one from the compiled module.

const PAGE = 65536;
// Must cover the module's data and stack (TESSALINE_WASM_INITIAL_MEMORY).
const INITIAL_PAGES = 32;
// A heap grown past this by one large document is handed back to the host
// after the call, rather than kept for the calls that follow.
const RETAINED_HEAP_BYTES = 64 * 1024 * 1024;
const INTERNAL_FAILURE = 'An internal error occurred in tessaline';
const RESULT_LENGTH_LIMIT = 2147483647;
const INVALID_UTF8 = 'stream did not contain valid UTF-8';
// Results at least this long go through the host's string makers, when
// createConverter is given them; shorter ones are not worth the extra call.
const LONG_RESULT_BYTES = 4096;

// The flags word of tessaline_convert (src/wasm/conversion_flags.h).
const FLAG = {
  extensions: 1 << 0,
  headingIds: 1 << 1,
  frontmatter: 1 << 2,
  rawHtmlEscape: 1 << 3,
  rawHtmlOmit: 1 << 4,
  safeUrls: 1 << 5,
  collectHeadings: 1 << 6,
  highlight: 1 << 7,
  moduleText: 1 << 8,
  htmlOfSource: 1 << 9,
  checkUtf8: 1 << 10,
};
const STATUS_INVALID_UTF8 = 1;
const STATUS_OUT_OF_MEMORY = 2;
const ABSENT = 0xffffffff;

const OPTION_NAMES = new Set(['extensions', 'headingIds', 'frontmatter', 'rawHtml', 'safeUrls', 'highlight']);
const typedArrayTag = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Thrown by the module's imports to leave it; never seen by callers.
const OUT_OF_MEMORY = Symbol('out of memory');
const EXCEPTION_ESCAPED = Symbol('internal failure');

function internalError(detail) {
  const message = detail === undefined ? INTERNAL_FAILURE : `${INTERNAL_FAILURE}: ${detail}`;
  console.error(`tessaline: internal failure: ${detail ?? 'unknown'}`);
  return new Error(message);
}

// How a value is named in a TypeError, as the add-on names it.
function describe(value) {
  if (value === undefined) return 'undefined';
  if (value === null) return 'null';
  switch (typeof value) {
    case 'symbol':
      return 'a symbol';
    case 'function':
      return 'a function';
    case 'object':
      return Array.isArray(value) ? 'an array' : 'an object';
    default:
      return `${typeof value} ${String(value)}`;
  }
}

function isUint8Array(value) {
  return ArrayBuffer.isView(value) && typedArrayTag.call(value) === 'Uint8Array';
}

function optionError(message) {
  return new TypeError(`tessaline: ${message}`);
}

function booleanOption(options, name, fallback) {
  const value = options[name];
  if (value === undefined) return fallback;
  if (typeof value !== 'boolean') throw optionError(`option ${name} must be a boolean, got ${describe(value)}`);
  return value;
}

// The flags and the highlight function of an options argument, checked in
// the add-on's order; throws its TypeErrors.
function readOptions(options, functionName, asynchronous) {
  if (options === undefined) return { flags: FLAG.extensions, highlight: undefined };
  if (typeof options !== 'object' || options === null || Array.isArray(options)) {
    throw optionError(`${functionName} options must be an object, got ${describe(options)}`);
  }
  for (const key in options) {
    if (!OPTION_NAMES.has(key)) throw optionError(`unknown ${functionName} option ${key}`);
  }
  let flags = 0;
  if (booleanOption(options, 'extensions', true)) flags |= FLAG.extensions;
  if (booleanOption(options, 'headingIds', false)) flags |= FLAG.headingIds;
  if (booleanOption(options, 'frontmatter', false)) flags |= FLAG.frontmatter;
  const rawHtml = options.rawHtml;
  if (rawHtml === 'escape') flags |= FLAG.rawHtmlEscape;
  else if (rawHtml === 'omit') flags |= FLAG.rawHtmlOmit;
  else if (rawHtml !== undefined && rawHtml !== 'keep') {
    throw optionError(`option rawHtml must be 'keep', 'escape' or 'omit', got ${describe(rawHtml)}`);
  }
  if (booleanOption(options, 'safeUrls', false)) flags |= FLAG.safeUrls;
  const highlight = options.highlight;
  if (highlight !== undefined) {
    if (typeof highlight !== 'function') throw optionError(`option highlight must be a function, got ${describe(highlight)}`);
    if (asynchronous) {
      throw optionError(
        `option highlight is not supported by ${functionName}: it must run on the JavaScript thread; use the synchronous form`,
      );
    }
    flags |= FLAG.highlight;
  }
  return { flags, highlight };
}

/**
 * Compiles tessaline.wasm from a URL (string or URL), a Response or a
 * promise of one, bytes (ArrayBuffer or a view), or returns a
 * WebAssembly.Module as it is.
 */
export async function compileModule(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (typeof source === 'string' || source instanceof URL) source = fetch(source);
  source = await source;
  if (typeof Response !== 'undefined' && source instanceof Response) {
    if (!source.ok) throw new Error(`tessaline: could not load the WebAssembly module: HTTP ${source.status} for ${source.url}`);
    return WebAssembly.compile(await source.arrayBuffer());
  }
  return WebAssembly.compile(source);
}

/**
 * The conversion functions over a compiled tessaline.wasm. `maximumBytes`
 * caps the heap (a multiple of 64 KiB; default: as far as the host lets a
 * 32-bit module grow, 4 GiB on 64-bit hosts). `strings`, when the host has
 * faster ways than TextDecoder to make a string from Latin-1 bytes and from
 * UTF-16 code units, and than TextEncoder to write one as UTF-16, gives
 * them: { latin1(buffer, address, size), utf16(buffer, address, units),
 * writeUtf16(buffer, address, string) }, over an ArrayBuffer; the first two
 * throw a RangeError for a string longer than the engine allows, and each
 * may be left out.
 */
export function createConverter(module, { maximumBytes, strings } = {}) {
  let instance = null;
  let memory = null;
  let pendingHighlight = null;
  let highlightFunction;

  const bytes = () => new Uint8Array(memory.buffer);
  const text = (address, size) => decoder.decode(new Uint8Array(memory.buffer, address, size));

  // A long result: the module tells whether it is ASCII (then its bytes
  // are its Latin-1) or gives its UTF-16, which the host turns into a string
  // with a copy; the UTF-8 decoders of engines slow down at the first byte
  // that is not ASCII.
  function resultText(address, size) {
    if (strings?.utf16 === undefined || size < LONG_RESULT_BYTES) return text(address, size);
    const units = instance.tessaline_utf16(address, size);
    if (units === size) return strings.latin1(memory.buffer, address, size);
    if (units < 0) return text(address, size);
    return strings.utf16(memory.buffer, instance.tessaline_utf16_units(), units);
  }

  const imports = {
    tessaline: {
      out_of_memory() {
        throw OUT_OF_MEMORY;
      },
      internal_failure() {
        throw EXCEPTION_ESCAPED;
      },
      highlight(code, codeSize, language, languageSize) {
        const result = highlightFunction.call(undefined, text(code, codeSize), text(language, languageSize));
        if (result === undefined) return -1;
        if (typeof result !== 'string') {
          throw new TypeError(`tessaline: highlight must return a string or undefined, got ${describe(result)}`);
        }
        pendingHighlight = encoder.encode(result);
        if (pendingHighlight.length > 0x7fffffff) throw OUT_OF_MEMORY;
        return pendingHighlight.length;
      },
      take_highlight(out) {
        bytes().set(pendingHighlight, out);
        pendingHighlight = null;
      },
    },
  };

  function start() {
    const limits = { initial: INITIAL_PAGES };
    if (maximumBytes !== undefined) limits.maximum = Math.floor(maximumBytes / PAGE);
    memory = new WebAssembly.Memory(limits);
    instance = new WebAssembly.Instance(module, { ...imports, env: { memory } }).exports;
    instance._initialize();
    // The tables of labels hash with a seed that a document's author cannot
    // know; the module has no random source of its own.
    if (globalThis.crypto?.getRandomValues) {
      const [low, high] = globalThis.crypto.getRandomValues(new Uint32Array(2));
      instance.tessaline_seed(low, high);
    }
  }

  function drop() {
    instance = null;
    memory = null;
    pendingHighlight = null;
  }

  // Converts one source: `write(buffer)` copies it in and returns its size,
  // in bytes of UTF-8 or, with `utf16`, in UTF-16 code units written as
  // tessaline_convert_utf16 wants them. Returns { status, html, headings,
  // frontmatter }; the status says whether the bytes were UTF-8 and whether
  // memory sufficed.
  function convert(capacity, write, flags, highlight, utf16 = false) {
    if (instance === null) {
      try {
        start();
      } catch (error) {
        // The host could not reserve the memory (an address-space limit).
        drop();
        if (error instanceof RangeError) return { status: STATUS_OUT_OF_MEMORY };
        throw error;
      }
    }
    highlightFunction = highlight;
    let words;
    try {
      const buffer = instance.tessaline_source(capacity);
      if (buffer === 0) return { status: STATUS_OUT_OF_MEMORY };
      const size = write(buffer);
      const status = utf16 ? instance.tessaline_convert_utf16(size, flags) : instance.tessaline_convert(size, flags);
      if (status !== 0) return { status };
      words = new Uint32Array(memory.buffer, instance.tessaline_result(), 6).slice();
    } catch (error) {
      drop();
      if (error === OUT_OF_MEMORY) return { status: STATUS_OUT_OF_MEMORY };
      if (error === EXCEPTION_ESCAPED) throw internalError('an exception escaped the conversion');
      if (error instanceof WebAssembly.RuntimeError) throw internalError(error.message);
      throw error;
    } finally {
      highlightFunction = undefined;
    }
    try {
      const [html, htmlSize, frontmatter, frontmatterSize, headings, headingsSize] = words;
      let htmlText;
      try {
        if (htmlSize >= RESULT_LENGTH_LIMIT) throw new RangeError('Invalid string length');
        htmlText = resultText(html, htmlSize);
      } catch (error) {
        if (!(error instanceof RangeError)) throw error;
        throw internalError(`result string overflowed: the module text is ${htmlSize} bytes long`);
      }
      return {
        status: 0,
        html: htmlText,
        frontmatter: frontmatterSize === ABSENT ? null : text(frontmatter, frontmatterSize),
        headings: flags & FLAG.collectHeadings ? decodeHeadings(headings, headingsSize) : undefined,
      };
    } finally {
      if (instance !== null) instance.tessaline_release();
      if (memory !== null && memory.buffer.byteLength > RETAINED_HEAP_BYTES) drop();
    }
  }

  function decodeHeadings(address, size) {
    const view = new DataView(memory.buffer, address, size);
    const headings = [];
    let at = 0;
    while (at < size) {
      const depth = view.getUint8(at);
      const textSize = view.getUint32(at + 1, true);
      const headingText = text(address + at + 5, textSize);
      at += 5 + textSize;
      const idSize = view.getUint32(at, true);
      at += 4;
      let id = null;
      if (idSize !== ABSENT) {
        id = text(address + at, idSize);
        at += idSize;
      }
      headings.push({ depth, text: headingText, id });
    }
    return headings;
  }

  // Bytes go in as they are; a string is encoded straight into the module's
  // memory when its longest possible encoding is small enough to reserve:
  // as UTF-16 when the host can copy it out (the module makes it UTF-8
  // faster than an engine's encoder), else with TextEncoder.
  function convertSource(source, flags, highlight) {
    if (typeof source === 'string') {
      if (source.length <= 1 << 24) {
        if (strings?.writeUtf16 !== undefined) {
          const units = source.length;
          const write = (at) => (strings.writeUtf16(memory.buffer, at + units, source), units);
          return convert(units * 3, write, flags, highlight, true);
        }
        return convert(source.length * 3, (at) => encoder.encodeInto(source, bytes().subarray(at)).written, flags, highlight);
      }
      source = encoder.encode(source);
    } else {
      flags |= FLAG.checkUtf8;
    }
    const input = source;
    return convert(input.length, (at) => (bytes().set(input, at), input.length), flags, highlight);
  }

  function run(source, options, functionName, shape, asynchronous) {
    const { flags, highlight } = readOptions(options, functionName, asynchronous);
    if (typeof source !== 'string' && !isUint8Array(source)) {
      throw optionError(`${functionName} source must be a string or a Uint8Array, got ${describe(source)}`);
    }
    const result = convertSource(source, shape === 'document' ? flags | FLAG.collectHeadings : flags, highlight);
    if (result.status === STATUS_INVALID_UTF8) throw new Error(INVALID_UTF8);
    if (result.status === STATUS_OUT_OF_MEMORY) throw new Error('out of memory');
    if (shape === 'html') return result.html;
    return { html: result.html, headings: result.headings, frontmatter: result.frontmatter };
  }

  // The asynchronous forms check their arguments and convert before they
  // return, as the module has no threads. As in the add-on, a wrong argument
  // (bytes that are not UTF-8 included) throws; the promise carries the
  // outcome of the conversion.
  function later(source, options, functionName, shape) {
    let result;
    try {
      result = run(source, options, functionName, shape, true);
    } catch (error) {
      if (error instanceof TypeError || error.message === INVALID_UTF8) throw error;
      return Promise.reject(error);
    }
    return Promise.resolve(result);
  }

  return {
    markdownToHtml: (source, options) => run(source, options, 'markdownToHtml', 'html', false),
    renderMarkdown: (source, options) => run(source, options, 'renderMarkdown', 'document', false),
    markdownToHtmlAsync: (source, options) => later(source, options, 'markdownToHtmlAsync', 'html'),
    renderMarkdownAsync: (source, options) => later(source, options, 'renderMarkdownAsync', 'document'),
    /**
     * The file conversion of processMarkdown (moduleText true) or of the
     * command line: the bytes of a file, checked as UTF-8. Returns
     * { text } or { error: 'stream did not contain valid UTF-8' | 'out of memory' }.
     */
    convertFileBytes(fileBytes, extensions, moduleText) {
      let flags = FLAG.checkUtf8 | (moduleText ? FLAG.moduleText : FLAG.htmlOfSource);
      if (extensions) flags |= FLAG.extensions;
      const result = convert(fileBytes.length, (at) => (bytes().set(fileBytes, at), fileBytes.length), flags, undefined);
      if (result.status === STATUS_INVALID_UTF8) return { error: INVALID_UTF8 };
      if (result.status === STATUS_OUT_OF_MEMORY) return { error: 'out of memory' };
      return { text: result.html };
    },
    /** The size of the module's heap now (0 when no instance is held). */
    heapBytes: () => (memory === null ? 0 : memory.buffer.byteLength),
  };
}
