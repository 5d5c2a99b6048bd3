#include "OfficeWordWriter.h"

// The writer module's entry point (WordWriter.h).
extern "C" Q_DECL_EXPORT WordWriter* velunda_make_word_writer()
{
    return new OfficeWordWriter;
}
