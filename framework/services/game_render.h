// The render framework's application interface, reached by the start-up code and the main loop
// through the global GAMERENDER, which the render framework sets during static initialisation.
#pragma once

class iKernelModule {
public:
    virtual void AppInit(long argc, char** argv) = 0;
    virtual void AppDeInit() = 0;
    virtual void GameInit() = 0;
    virtual void GameDeInit() = 0;
    virtual void Update() = 0;

protected:
    ~iKernelModule() = default;
};

class iGameRender : public iKernelModule {
public:
    virtual ~iGameRender() = default;
};

inline iGameRender* GAMERENDER = nullptr;
