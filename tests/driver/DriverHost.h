// A test host: loads faultlib32.dll (kept loaded, so its report history outlives the driver)
// and a driver library with LoadLibraryA, and resolves the driver's exports by name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "platform/SehGuard.h"
#include "tests/support/HostModule.h"

namespace testhost {

struct ErrorLibraryControl : testing_support::HostModule {
    faultlib::control::SetRuleFn SetRule = nullptr;
    faultlib::control::SetDefaultRuleFn SetDefaultRule = nullptr;
    faultlib::control::ResetFn Reset = nullptr;
    faultlib::control::GetProtocolDepthFn ProtocolDepth = nullptr;
    faultlib::control::GetReportCountFn ReportCount = nullptr;
    faultlib::control::GetReportFn GetReport = nullptr;
    faultlib::control::SetErrorFileFn SetErrorFile = nullptr;
    faultlib::control::RaiseInFn RaiseIn = nullptr;
    faultlib::control::GetRaiseCountFn RaiseCount = nullptr;

    bool Load();
    // The finished text of the report processed back + 1 reports ago, and its code.
    bool Report(std::int32_t back, std::int32_t& code, std::string& text) const;
    // The finished texts of the processed reports of one code still in the history, oldest first.
    std::vector<std::string> Texts(std::int32_t code) const;
};

struct DriverExports : testing_support::HostModule {
    sp298::InitPrinterFn InitPrinter = nullptr;
    sp298::DoneFn Done = nullptr;
    sp298::GetStatusFn GetStatus = nullptr;
    sp298::CancelPrintFn CancelPrint = nullptr;
    sp298::PrintingWithResFn PrintingWithRes = nullptr;
    sp298::PrintingFn Printing = nullptr;
    sp298::OpenDrawerFn OpenDrawer = nullptr;

    bool Load(const char* fileName);
};

// What a raised driver exception carried, read while its object is alive.
struct DriverException {
    bool Raised = false;
    platform::SehRecord Record{};
    std::int32_t ErrorCode = 0;
    std::string ErrorText;
    std::string ClassName;
    bool HasAttachment = false;
};

// Runs call; when the driver's structured exception leaves it, reads the object through
// IExceptionInfo.
template <class Call>
DriverException Catch(Call&& call)
{
    DriverException caught;
    caught.Raised = !platform::SehGuarded(call, &caught.Record);
    if (caught.Raised && caught.Record.Code == kDriverExceptionCode && caught.Record.ParameterCount == 2) {
        auto* info = reinterpret_cast<IExceptionInfo*>(caught.Record.Parameters[1]);
        caught.ErrorCode = info->GetErrorCode();
        caught.ErrorText = info->GetErrorText();
        std::uint8_t name[256] = {};
        info->GetExceptionClassName(name);
        caught.ClassName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        void* attachment = nullptr;
        caught.HasAttachment = info->QueryInterface(&kIidIExceptionAttachment, &attachment) == kSOk && attachment;
    }
    return caught;
}

}  // namespace testhost
