/*
 * xdnd_source.c - a file manager's side of an X drag and drop, for the
 * drop test: offers files as text/uri-list and drops them on a window,
 * speaking the XDND protocol (version 5) by hand.
 *
 * Usage: xdnd_source [--list FILE] [--drop-anyway] [--type-list] WINDOW-ID
 *        X Y [FILE...]
 * X, Y: the root position of the drop. The list offered is made from the
 * FILEs, or is the bytes of --list's file exactly. --drop-anyway drops
 * even when the target refuses, as a source does whose drop crossed the
 * target's answer. --type-list offers more types than XdndEnter holds,
 * text/uri-list the last of them, on the XdndTypeList property.
 *
 * It says what it heard ("status: accepted" or "status: refused", then
 * "finished: accepted" or "finished: not accepted") and exits 0 when the
 * target took the drop, 2 when it refused it at the status (the source
 * then leaves), 3 when it finished the drop as not taken, 1 otherwise
 * (no answer within 10 seconds).
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display *dpy;
static Window source, target;

static void Send(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type         = ClientMessage;
  e.xclient.display      = dpy;
  e.xclient.window       = target;
  e.xclient.message_type = type;
  e.xclient.format       = 32;
  e.xclient.data.l[0]    = (long)source;
  e.xclient.data.l[1]    = l1;
  e.xclient.data.l[2]    = l2;
  e.xclient.data.l[3]    = l3;
  e.xclient.data.l[4]    = l4;
  XSendEvent(dpy, target, False, NoEventMask, &e);
  XFlush(dpy);
}

/* file:// URIs, percent-encoding every byte outside the unreserved set. */
static char *UriList(int n, char **files) {
  size_t cap = 16;
  for (int i = 0; i < n; i++)
    cap += 3 * strlen(files[i]) + 16;
  char *out = malloc(cap), *p = out;
  for (int i = 0; i < n; i++) {
    p += sprintf(p, "file://");
    for (const unsigned char *c = (const unsigned char *)files[i]; *c; c++) {
      if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
          (*c >= '0' && *c <= '9') || strchr("/-_.~", *c))
        *p++ = (char)*c;
      else
        p += sprintf(p, "%%%02X", *c);
    }
    p += sprintf(p, "\r\n");
  }
  *p = '\0';
  return out;
}

static int Wait(XEvent *e, time_t deadline) {
  while (!XPending(dpy)) {
    if (time(NULL) > deadline)
      return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    struct timeval tv = {0, 100000};
    select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv);
  }
  XNextEvent(dpy, e);
  return 1;
}

/* The bytes of a file, malloc'ed; null when it cannot be read. */
static char *ReadAll(const char *path, size_t *size) {
  FILE *f = fopen(path, "rb");
  if (!f)
    return NULL;
  size_t cap = 1 << 16, n = 0;
  char *buf = malloc(cap);
  size_t got;
  while (buf && (got = fread(buf + n, 1, cap - n, f)) > 0) {
    n += got;
    if (n == cap)
      buf = realloc(buf, cap *= 2);
  }
  fclose(f);
  *size = n;
  return buf;
}

int main(int argc, char **argv) {
  const char *listFile = NULL;
  int dropAnyway       = 0;
  int typeList         = 0;
  while (argc > 1 && strncmp(argv[1], "--", 2) == 0) {
    if (strcmp(argv[1], "--list") == 0 && argc > 2) {
      listFile = argv[2];
      argv += 2, argc -= 2;
    } else if (strcmp(argv[1], "--drop-anyway") == 0) {
      dropAnyway = 1;
      argv++, argc--;
    } else if (strcmp(argv[1], "--type-list") == 0) {
      typeList = 1;
      argv++, argc--;
    } else
      break;
  }
  if (argc < 4 || (argc < 5 && !listFile)) {
    fprintf(stderr,
            "usage: %s [--list FILE] [--drop-anyway] [--type-list] "
            "WINDOW-ID X Y [FILE...]\n",
            argv[0]);
    return 64;
  }
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "xdnd_source: no display\n");
    return 1;
  }
  target = (Window)strtoul(argv[1], NULL, 0);
  long x = atol(argv[2]), y = atol(argv[3]);
  size_t listSize = 0;
  char *list      = NULL;
  if (listFile) {
    list = ReadAll(listFile, &listSize);
    if (!list) {
      fprintf(stderr, "xdnd_source: cannot read %s\n", listFile);
      return 1;
    }
  } else {
    list     = UriList(argc - 4, argv + 4);
    listSize = strlen(list);
  }

  Atom aware     = XInternAtom(dpy, "XdndAware", False);
  Atom enter     = XInternAtom(dpy, "XdndEnter", False);
  Atom position  = XInternAtom(dpy, "XdndPosition", False);
  Atom status    = XInternAtom(dpy, "XdndStatus", False);
  Atom drop      = XInternAtom(dpy, "XdndDrop", False);
  Atom leave     = XInternAtom(dpy, "XdndLeave", False);
  Atom finished  = XInternAtom(dpy, "XdndFinished", False);
  Atom selection = XInternAtom(dpy, "XdndSelection", False);
  Atom copy      = XInternAtom(dpy, "XdndActionCopy", False);
  Atom uriList   = XInternAtom(dpy, "text/uri-list", False);

  /* The target must say it speaks XDND. */
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  if (XGetWindowProperty(dpy, target, aware, 0, 1, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) != Success ||
      !data || count == 0) {
    fprintf(stderr, "xdnd_source: window 0x%lx is not XdndAware\n", target);
    return 1;
  }
  XFree(data);

  source =
      XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, source, PropertyChangeMask);
  XSetSelectionOwner(dpy, selection, source, CurrentTime);

  if (typeList) {
    Atom types[] = {XInternAtom(dpy, "text/plain", False),
                    XInternAtom(dpy, "UTF8_STRING", False),
                    XInternAtom(dpy, "x-special/gnome-copied-files", False),
                    uriList};
    XChangeProperty(dpy, source, XInternAtom(dpy, "XdndTypeList", False),
                    XA_ATOM, 32, PropModeReplace, (unsigned char *)types, 4);
    Send(enter, (5L << 24) | 1, (long)types[0], (long)types[1], (long)types[2]);
  } else
    Send(enter, 5L << 24, (long)uriList, None, None);
  Send(position, 0, (x << 16) | y, CurrentTime, (long)copy);

  time_t deadline = time(NULL) + 10;
  int accepted = 0, dropped = 0, done = 0;
  XEvent e;
  while (Wait(&e, deadline)) {
    if (e.type == ClientMessage && e.xclient.message_type == status) {
      if (dropped)
        continue;
      int yes = (e.xclient.data.l[1] & 1) != 0;
      printf("status: %s\n", yes ? "accepted" : "refused");
      fflush(stdout);
      if (!yes && !dropAnyway) {
        Send(leave, 0, 0, 0, 0);
        XCloseDisplay(dpy);
        free(list);
        return 2;
      }
      Send(drop, 0, CurrentTime, 0, 0);
      dropped = 1;
    } else if (e.type == SelectionRequest) {
      /* The target asks for the files: put them on its property. */
      XSelectionRequestEvent *r = &e.xselectionrequest;
      XEvent reply;
      memset(&reply, 0, sizeof reply);
      reply.xselection.type      = SelectionNotify;
      reply.xselection.requestor = r->requestor;
      reply.xselection.selection = r->selection;
      reply.xselection.target    = r->target;
      reply.xselection.time      = r->time;
      reply.xselection.property  = None;
      if (r->target == uriList) {
        Atom prop = r->property != None ? r->property : r->target;
        XChangeProperty(dpy, r->requestor, prop, uriList, 8, PropModeReplace,
                        (unsigned char *)list, (int)listSize);
        reply.xselection.property = prop;
      }
      XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
      XFlush(dpy);
    } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
      /* Version 5: bit 0 of l[1] says the target took the drop. */
      accepted = (e.xclient.data.l[1] & 1) != 0;
      done     = 1;
      printf("finished: %s\n", accepted ? "accepted" : "not accepted");
      break;
    }
  }
  if (!done)
    fprintf(stderr, "xdnd_source: the drop did not finish\n");
  XCloseDisplay(dpy);
  free(list);
  return accepted ? 0 : done ? 3 : 1;
}
