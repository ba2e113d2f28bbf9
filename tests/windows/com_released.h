// A COM object the Windows tests hold: released when the holder goes.
#pragma once

template <typename T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) object->Release();
    }
};
