// Marks a text a view translates later (a table of captions, a caption a
// model hands to its view) for the translation tools, without Qt: lupdate
// reads PLX_TRANSLATE_NOOP(context, text) as QT_TRANSLATE_NOOP
// (scripts/update-translations), and the view translates the text in the
// same context (its class name, as tr() does).
#pragma once

#define PLX_TRANSLATE_NOOP(context, text) text
