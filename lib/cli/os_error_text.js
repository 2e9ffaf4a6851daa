'use strict';
// The C library's wording of a system error, as the add-on and the native
// program write it: "No such file or directory (os error 2)". libuv's
// descriptions match it in all but their first letter, except these.
const { getSystemErrorMap } = require('node:util');

const C_LIBRARY_WORDING = {
  EBUSY: 'Device or resource busy',
  EDQUOT: 'Disk quota exceeded',
  EEXIST: 'File exists',
  EFAULT: 'Bad address',
  EIO: 'Input/output error',
  EISDIR: 'Is a directory',
  ELOOP: 'Too many levels of symbolic links',
  ENAMETOOLONG: 'File name too long',
  ENFILE: 'Too many open files in system',
  ENOMEM: 'Cannot allocate memory',
  ESPIPE: 'Illegal seek',
  ETXTBSY: 'Text file busy',
  EXDEV: 'Invalid cross-device link',
};

function osErrorText(error) {
  if (typeof error.errno !== 'number') return error.message;
  const number = Math.abs(error.errno);
  const known = getSystemErrorMap().get(-number);
  let text = C_LIBRARY_WORDING[error.code];
  if (text === undefined && known !== undefined) text = known[1][0].toUpperCase() + known[1].slice(1);
  return `${text ?? `Unknown error ${number}`} (os error ${number})`;
}

module.exports = { osErrorText };
