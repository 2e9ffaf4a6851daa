'use strict';
// How an option value is named in a TypeError: "null", "an array",
// "an object", or its type and value ("string yes").
function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  return typeof value === 'object' ? 'an object' : `${typeof value} ${String(value)}`;
}

module.exports = { describe };
