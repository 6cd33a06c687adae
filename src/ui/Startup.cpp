#include "ui/Startup.h"

#include <exception>

#include "platform/vcl/Application.h"
#include "ui/Oaplikaci.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor {

void CreateProgram()
{
    auto* application = new vcl::TApplication();
    application->Initialize();
    application->SetTitle("Tavenor");
    application->CreateForm(Form1);
    application->CreateForm(Form3);
    application->CreateForm(Form2);
    application->CreateForm(Form4);
}

void DestroyProgram()
{
    delete vcl::Application;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}

int RunProgram(StartMode mode)
{
    try {
        CreateProgram();
        if (mode == StartMode::InTray)
            Form1->StartInTray();
        vcl::Application->Run();
    } catch (const std::exception& failure) {
        if (vcl::Application)
            vcl::Application->ShowException(failure);
    } catch (...) {
        if (vcl::Application)
            vcl::Application->ShowException(std::string());
    }
    DestroyProgram();
    return 0;
}

} // namespace tavenor
