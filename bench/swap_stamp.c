/* LD_PRELOAD shim for the cold-start figure of bench/benchmarks.sh: at the
   first glXSwapBuffers of the process (the first frame handed to the X
   server) it writes to the file named by $KELVO_SWAP_STAMP one line,
       <seconds since the process started> <CLOCK_REALTIME seconds>
   the first from the start time in /proc/self/stat (clock ticks since boot,
   so 10 ms steps), the second for a script that took its own stamp just
   before starting the program. Every call goes on to the real function. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;

static double seconds (clockid_t clock)
{
    struct timespec t;
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/* The process's start time in seconds since boot: field 22 of
   /proc/self/stat, counted after the command name's closing parenthesis. */
static double start_time (void)
{
    char text[1024];
    FILE* file = fopen ("/proc/self/stat", "r");
    size_t size = file ? fread (text, 1, sizeof text - 1, file) : 0;
    if (file)
        fclose (file);
    text[size] = 0;

    char* field = strrchr (text, ')');
    for (int i = 2; field && i < 22; ++i) /* field 2 ends at the parenthesis */
        field = strchr (field + 1, ' ');
    return field ? strtod (field + 1, NULL) / (double) sysconf (_SC_CLK_TCK) : -1.0;
}

static void stamp (void)
{
    const double now = seconds (CLOCK_BOOTTIME), wall = seconds (CLOCK_REALTIME);
    const char* path = getenv ("KELVO_SWAP_STAMP");
    FILE* file = path ? fopen (path, "w") : NULL;
    if (! file)
        return;
    fprintf (file, "%.3f %.6f\n", now - start_time(), wall);
    fclose (file);
}

void glXSwapBuffers (Display* display, GLXDrawable drawable)
{
    static void (*real) (Display*, GLXDrawable);
    static int stamped;

    if (! real)
        *(void**) &real = dlsym (RTLD_NEXT, "glXSwapBuffers");
    if (real)
        real (display, drawable);
    if (! __atomic_exchange_n (&stamped, 1, __ATOMIC_ACQ_REL))
        stamp();
}
