// Importing this module registers the Markdown hooks (extended dialect); it exports nothing.
export {};
