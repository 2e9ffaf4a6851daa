// Run under the Markdown hooks: imports the file named on the command line
// and prints its default export, or the error's class and message, as JSON.
import { pathToFileURL } from 'node:url';

try {
  const module = await import(pathToFileURL(process.argv[2]).href);
  console.log(JSON.stringify({ html: module.default }));
} catch (error) {
  console.log(JSON.stringify({ name: error.name, isError: error instanceof Error, message: error.message }));
}
