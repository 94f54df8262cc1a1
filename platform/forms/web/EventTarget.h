// What the page's events reach: a peer listens on its element's number, and the page's calls
// (lintuvo_event_*) find it there. An event for an element that is gone finds nothing.
#pragma once

#include <string>

class TWebEventTarget {
public:
    TWebEventTarget() = default;
    virtual ~TWebEventTarget();
    TWebEventTarget(const TWebEventTarget&) = delete;
    TWebEventTarget& operator=(const TWebEventTarget&) = delete;

    // A press, by mouse, touch, keyboard or a screen reader.
    virtual void OnClick() {}
    // A typed character that is one byte in code page 950 (Enter: 13); returns what the box
    // takes in its place, 0 for nothing.
    virtual int OnKeyPress(int key) { return key; }
    // The part of `typed` (UTF-8) that may join `kept`, the box's text without its selection.
    virtual std::string OnFit(const std::string& /*kept*/, const std::string& typed) {
        return typed;
    }
    // The box's text changed to `utf8`; returns whether the box may keep it.
    virtual bool OnChanged(const std::string& /*utf8*/) { return true; }

protected:
    // From now on the element's events come here.
    void Listen(int element);

private:
    int element_ = 0;
};
