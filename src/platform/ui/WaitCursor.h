#pragma once

// Shows the hourglass for its lifetime, so every way out of a short wait restores the
// cursor. Guards nest (the override cursor is a stack). Away from the user-interface
// thread, or without a GUI application, it does nothing, so code that may also run on
// a worker can hold one. Lives on the stack.
class TWaitCursor
{
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool FActive;
};
