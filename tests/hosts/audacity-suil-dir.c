/* Preloaded into Audacity 3.2.4 by tests/hosts/audacity.sh.

   Debian's Audacity sets SUIL_MODULE_DIR to an empty folder name as it starts
   (its build leaves the folder it compiles in empty), so suil looks for its
   X11-in-GTK3 wrapper at "/libsuil_x11_in_gtk3.so", finds nothing, and every
   LV2 plug-in's own window falls back to Audacity's plain controls. This
   library ignores that one setenv call when SUIL_MODULE_DIR is already set,
   so the folder the test gives (Debian's suil modules) stays in effect and
   Audacity embeds the plug-in's editor as it would with a working build. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

int setenv(const char *name, const char *value, int overwrite)
{
    int (*next)(const char *, const char *, int) =
        (int (*)(const char *, const char *, int))dlsym(RTLD_NEXT, "setenv");
    if (name != NULL && strcmp(name, "SUIL_MODULE_DIR") == 0 && getenv(name) != NULL)
        return 0;
    return next(name, value, overwrite);
}
