// Comment text between the program's text and UTF-8. The program's text is UTF-8 already,
// so both directions copy; bytes that are not valid UTF-8 are taken as Latin-1 characters,
// so no comment is lost or left invalid. An empty text is refused, as the callers expect.
// Both return 0 with *out a malloc'ed text the caller frees, or -1 with a message on
// standard error.
#pragma once

int to_utf8_from_local(const char* text, char** out);
int from_utf8_to_console(const char* text, char** out);
