/* Kelvo's own jconfig.h for the Windows cross build. tools/windows/build.sh
   installs it beside jpeglib.h, and the one libjpeg-turbo generated for the
   library beside it as jconfig-libjpeg.h, which this one includes.

   JUCE includes <jpeglib.h> inside its own namespace, after <windows.h>.
   MinGW's rpcndr.h (pulled in by windows.h) declares "boolean" at global
   scope, and libjpeg-turbo's Windows jconfig.h then skips its own typedef,
   so JUCE's "using jpeglibNamespace::boolean" finds nothing. Declaring it
   here, wherever this header is included, fixes that. The type is the one
   the library itself was compiled with (unsigned char, the Windows custom
   in libjpeg-turbo's win/jconfig.h.in), so the structures still match. */
#ifndef KELVO_JCONFIG_H
#define KELVO_JCONFIG_H

typedef unsigned char boolean;
#ifndef HAVE_BOOLEAN
    #define HAVE_BOOLEAN
#endif

#include "jconfig-libjpeg.h"

#endif
