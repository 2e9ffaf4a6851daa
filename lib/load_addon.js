'use strict';
// Finds the native add-on: a build in the package's own build/ directory (a
// clone, or `npx tessaline build` in an installed package) first, then the
// prebuilt package for this platform, then the WebAssembly build
// (@tessaline/wasm, or build/wasm/package in a clone). TESSALINE_WASM=1
// takes the WebAssembly build whatever else exists. Every entry point loads
// it from here.
const fs = require('node:fs');
const path = require('node:path');
const { createNativeApi } = require('./native_addon.js');

const packageRoot = path.join(__dirname, '..');
const localBuild = path.join(packageRoot, 'build', 'tessaline.node');
const localWasmBuild = path.join(packageRoot, 'build', 'wasm', 'package', 'node.cjs');
const BUILD_COMMAND = 'npx tessaline build';
const WASM_PACKAGE = '@tessaline/wasm';

// "glibc" or "musl" on Linux, from the C library Node.js itself runs on.
function cLibrary() {
  if (process.platform !== 'linux') return null;
  const header = process.report?.getReport?.().header;
  return header?.glibcVersionRuntime ? 'glibc' : 'musl';
}

// The prebuilt package's name for a platform, e.g. @tessaline/linux-x64-gnu.
function platformPackageName(platform, arch, libc) {
  const suffix = libc === null ? '' : libc === 'glibc' ? '-gnu' : `-${libc}`;
  return `@tessaline/${platform}-${arch}${suffix}`;
}

function missingAddonError(packageName, cause) {
  const libc = cLibrary();
  const platform = `${process.platform} ${process.arch}${libc ? ` (${libc})` : ''}`;
  const error = new Error(
    `tessaline: no native add-on for ${platform}: the package ${packageName} is not installed ` +
      `and neither is the WebAssembly build ${WASM_PACKAGE}, and ${localBuild} does not exist. ` +
      `Install the package that matches this platform or ${WASM_PACKAGE}, ` +
      `or build the add-on from source in your project with: ${BUILD_COMMAND}`,
    cause === undefined ? undefined : { cause },
  );
  error.code = 'TESSALINE_ADDON_MISSING';
  return error;
}

// The WebAssembly build, or null when neither the package nor a local
// build of it exists.
function loadWasmAddon() {
  let wasmEntry = localWasmBuild;
  if (!fs.existsSync(wasmEntry)) {
    try {
      wasmEntry = require.resolve(WASM_PACKAGE);
    } catch (error) {
      if (error.code !== 'MODULE_NOT_FOUND') throw error;
      return null;
    }
  }
  return require('./wasm_addon.js').createWasmAddon(require(wasmEntry));
}

function loadAddon() {
  if (process.env.TESSALINE_WASM === '1') {
    const wasm = loadWasmAddon();
    if (wasm !== null) return wasm;
    const error = new Error(
      `tessaline: TESSALINE_WASM=1 asks for the WebAssembly build, but ${WASM_PACKAGE} is not installed ` +
        `and ${localWasmBuild} does not exist (a clone builds it with: node packages/wasm/build.mjs)`,
    );
    error.code = 'TESSALINE_ADDON_MISSING';
    throw error;
  }
  if (fs.existsSync(localBuild)) return createNativeApi(require(localBuild));
  // Only glibc packages exist on Linux; the C library is looked up only
  // when one is missing, since the report that names it is slow to make.
  const guessed = platformPackageName(process.platform, process.arch,
    process.platform === 'linux' ? 'glibc' : null);
  let resolved;
  try {
    resolved = require.resolve(guessed);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    const wasm = loadWasmAddon();
    if (wasm !== null) return wasm;
    throw missingAddonError(platformPackageName(process.platform, process.arch, cLibrary()));
  }
  return createNativeApi(require(resolved));
}

module.exports = { loadAddon, localBuild, platformPackageName, BUILD_COMMAND };
