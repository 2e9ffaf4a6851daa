// ESLint for the JavaScript of the package, its scripts and its tests.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/', 'build*/', 'dist/', 'tests/integration/'] },
  js.configs.recommended,
  {
    files: ['lib/**/*.{js,mjs}', 'bin/**/*.js', 'scripts/**/*.mjs', 'tests/js/**/*.mjs',
      'tests/reliability/**/*.mjs', 'bench/**/*.mjs', 'fuzz/**/*.mjs', 'tools/**/*.mjs',
      'index.js', 'index.mjs', 'packages/wasm/build.mjs', 'packages/wasm/node.cjs'],
    languageOptions: { ecmaVersion: 2023, globals: { ...globals.node } },
    // Leaving fields out of an object by destructuring the rest is meant.
    rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
  // Callbacks of this test run inside the page.
  { files: ['tests/js/integration_browser.test.mjs', 'tests/js/wasm_browser.test.mjs'], languageOptions: { globals: globals.browser } },
  { files: ['**/*.js', '**/*.cjs'], languageOptions: { sourceType: 'commonjs' } },
  // The WebAssembly wrapper and the browser entry see only what a browser has.
  {
    files: ['packages/wasm/converter.mjs', 'packages/wasm/index.mjs', 'lib/browser.mjs'],
    languageOptions: { ecmaVersion: 2023, globals: { ...globals.browser } },
  },
];
