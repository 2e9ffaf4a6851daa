// Importing this module registers the Markdown hooks (plain CommonMark); it exports nothing.
export {};
