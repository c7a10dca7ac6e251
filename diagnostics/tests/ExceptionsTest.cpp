// The exception classes as another module sees them through their interfaces.
#include <gtest/gtest.h>

#include <cstdlib>

#include "abi/PString.h"
#include "diagnostics/ExceptionDetails.h"
#include "diagnostics/Exceptions.h"

using namespace diagnostics;

// Looks at the exception classes through their interface pointers, as another module would, and
// then at the helpers that name and describe a caught exception. The interface tests ask for
// interfaces by identifier and compare the answers with the matching base part of the same object.
// The attachment tests follow a memory block through its owner's destruction and through a move.
// The last test needs exception pointers, so it throws and catches each kind first.
TEST(ExceptionInterfaces, QueryInterfaceAnswersTheClassesInterfaces)
{
    ProcessErrorException raised(3654, "Illegal printer handle 99");
    tInterfacedException plain("plain");
    IExceptionInfo* info = &raised;
    // A pointer that is not null to begin with, so that a refused query has to write the null
    // itself; the later resets to 1 serve the same purpose.
    void* out = reinterpret_cast<void*>(1);

    EXPECT_EQ(info->QueryInterface(&kIidIUnknown, &out), kSOk);
    // Both bases of the class have an IUnknown part at different addresses; the query must settle
    // on the one of IExceptionInfo, whichever interface it came through.
    EXPECT_EQ(out, static_cast<IExceptionInfo*>(&raised));
    EXPECT_EQ(info->QueryInterface(&kIidIExceptionInfo, &out), kSOk);
    EXPECT_EQ(out, static_cast<IExceptionInfo*>(&raised));
    EXPECT_EQ(info->QueryInterface(&kIidIExceptionAttachment, &out), kSOk);
    EXPECT_EQ(out, static_cast<IExceptionAttachment*>(&raised));

    IExceptionInfo* plainInfo = &plain;
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(plainInfo->QueryInterface(&kIidIExceptionAttachment, &out), kENoInterface);
    EXPECT_EQ(out, nullptr);
    const AbiGuid other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(info->QueryInterface(&other, &out), kENoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(info->QueryInterface(nullptr, &out), kENoInterface);
    EXPECT_EQ(info->QueryInterface(&kIidIUnknown, nullptr), kENoInterface);
}

TEST(ExceptionInterfaces, InfoAnswersCodeTextClassAndCountsNothing)
{
    ProcessErrorException raised(3654, "Illegal printer handle 99");
    IExceptionInfo* info = &raised;
    // The counts are constant because the C++ object's own lifetime decides when it dies; a
    // Release never destroys it.
    EXPECT_EQ(info->AddRef(), 1u);
    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(info->GetErrorCode(), 3654);
    EXPECT_STREQ(info->GetErrorText(), "QEVERR(3654):Illegal printer handle 99");
    // Room for the length byte and up to 255 characters.
    std::uint8_t name[256];
    info->GetExceptionClassName(name);
    EXPECT_EQ(LoadPString(name), "ProcessErrorException");

    tInterfacedException plain("plain");
    EXPECT_EQ(static_cast<IExceptionInfo&>(plain).GetErrorCode(), -1);
    static_cast<IExceptionInfo&>(plain).GetExceptionClassName(name);
    EXPECT_EQ(LoadPString(name), "tInterfacedException");
}

TEST(ExceptionInterfaces, AttachmentKeepsValuesAndFreesItsMemory)
{
    // Natively a global memory handle is a malloc block; leak checkers see a missing free.
    auto* raised = new ProcessErrorException(1, "x");
    IExceptionAttachment* attachment = raised;
    EXPECT_EQ(attachment->GetAttachedMemory(), 0u);
    EXPECT_EQ(attachment->GetAttachedValue(), 0);
    attachment->SetAttachedValue(77);
    attachment->SetAttachedMemory(reinterpret_cast<std::uintptr_t>(std::malloc(16)));
    EXPECT_EQ(attachment->GetAttachedValue(), 77);
    void* out = nullptr;
    // Asked through the attachment part, the query still reaches the shared implementation and
    // answers the other base, whose address differs from the pointer used for the call.
    EXPECT_EQ(attachment->QueryInterface(&kIidIExceptionInfo, &out), kSOk);
    EXPECT_EQ(out, static_cast<IExceptionInfo*>(raised));
    // The destructor frees the attached block, so the test must not free it as well.
    delete raised;
}

TEST(ExceptionInterfaces, MovingHandsTheAttachmentOver)
{
    ProcessErrorException first(1, "x");
    first.SetAttachedMemory(reinterpret_cast<std::uintptr_t>(std::malloc(8)));
    ProcessErrorException second(std::move(first));
    // The source has to give up its handle; if both objects kept it, their destructors would
    // release the same block twice.
    EXPECT_EQ(first.GetAttachedMemory(), 0u);
    EXPECT_NE(second.GetAttachedMemory(), 0u);
}

TEST(ExceptionDetailsion, ClassNamesCompareWithoutCase)
{
    auto caught = [](auto&& thrower) {
        try {
            thrower();
        } catch (...) {
            return std::current_exception();
        }
        // Reached when nothing was thrown; the explicit type matches the other return, which the
        // lambda's deduced result type requires.
        return std::exception_ptr();
    };
    const auto abort = caught([] { throw EAbort(); });
    const auto raised = caught([] { throw ProcessErrorException(5, "t"); });
    const auto standard = caught([] { throw std::logic_error("l"); });
    EXPECT_TRUE(IsExceptionClass(abort, "EAbort"));
    EXPECT_TRUE(IsExceptionClass(abort, "eabort"));
    EXPECT_FALSE(IsExceptionClass(raised, "EAbort"));
    EXPECT_TRUE(IsExceptionClass(raised, "processerrorexception"));
    EXPECT_TRUE(IsExceptionClass(standard, "std::logic_error"));
    // An empty exception pointer belongs to no class and must be answered without being rethrown.
    EXPECT_FALSE(IsExceptionClass(std::exception_ptr(), "EAbort"));
    EXPECT_EQ(GetExceptionText(standard), "l");
    EXPECT_EQ(GetExceptionText(raised), "QEVERR(5):t");
}
