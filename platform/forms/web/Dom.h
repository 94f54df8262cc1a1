// The page's side of the backend: small functions on the DOM, written in JavaScript (Dom.js).
// Elements are known by the numbers these functions hand out; every text is UTF-8.
#pragma once

enum class TDomKind { Form = 0, Label = 1, Panel = 2, StaticText = 3, Edit = 4 };

extern "C" {
// The element of that kind inside the parent element (0: the page's form holder) for the
// component of that name: the one the page was written with (its first paint), taken as it
// shows, else a new one, hidden until shown.
int lintuvo_dom_create(int kind, int parent, const char* name);
void lintuvo_dom_remove(int element);
void lintuvo_dom_bounds(int element, int left, int top, int width, int height);
// A caption, or an input's value (then the caret goes to the start, as a classic box's does).
void lintuvo_dom_text(int element, const char* utf8);
void lintuvo_dom_color(int element, int rgb);
void lintuvo_dom_font(int element, const char* families, int pixels, int bold, int italic,
                      int underline, int strikeOut, int rgb);
void lintuvo_dom_visible(int element, int visible);
// 0 left, 1 right, 2 centre.
void lintuvo_dom_align(int element, int alignment);
void lintuvo_dom_bevel(int element, int outer, int inner, int width);
void lintuvo_dom_tab_order(int element, int order);
void lintuvo_dom_tab_stop(int element, int stop);
void lintuvo_dom_max_length(int element, int units);
void lintuvo_dom_accessible_name(int element, const char* utf8);
void lintuvo_dom_title(const char* utf8);
// A dialog in the page; it does not wait for the user.
void lintuvo_dom_show_error(const char* title, const char* message);
// Runs lintuvo_run_call(call) and returns the message of a JavaScript exception that escaped it
// (allocated with malloc), or null.
char* lintuvo_dom_guarded_call(void* call);
// performance.now(), in milliseconds.
double lintuvo_dom_now();
// When the event being handled happened, on the same clock; now outside any event.
double lintuvo_dom_event_time();
// Calls lintuvo_event_timeout(timer) once, after `ms`; returns the timeout's number (never 0).
int lintuvo_dom_set_timeout(double ms, void* timer);
void lintuvo_dom_clear_timeout(int timeout);
// Calls lintuvo_event_page_hide when the page is left.
void lintuvo_dom_watch_page_hide();
}
