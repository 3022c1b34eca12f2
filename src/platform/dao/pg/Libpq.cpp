/*
 * Loads the PostgreSQL client library at run time and resolves each function the layer uses, by
 * name, into a Libpq table of function pointers. A library that cannot be opened, or that lacks
 * any one of the functions, throws an Io Error carrying the library's name and the loader's
 * message. libpq() keeps a single shared table behind a mutex and retries the load on each call
 * until one succeeds, while loadLibpq builds a new table every time.
 */
#include "platform/dao/pg/Libpq.h"

#include "platform/dao/Error.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace brimora::dao::pg {

namespace {

constexpr const char* kSoname = "libpq.so.5";

[[noreturn]] void unavailable(const char* soname, const char* why)
{
    // The loader's message may be null, and only its first line is kept so the error stays one
    // line.
    std::string detail = why ? why : "";
    if (const std::size_t newline = detail.find('\n'); newline != std::string::npos)
        detail.resize(newline);
    throw Error(Error::Kind::Io,
                std::string("A biblioteca do PostgreSQL (") + soname
                    + ") não pôde ser carregada; instale o pacote libpq5 para usar um servidor de banco de dados ("
                    + detail + ").",
                0, soname);
}

template <typename Function>
void bind(void* library, const char* soname, const char* name, Function& function)
{
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol)
        unavailable(soname, ::dlerror());
    function = reinterpret_cast<Function>(symbol);
}

} // namespace

std::unique_ptr<Libpq> loadLibpq(const char* soname)
{
    // Kept loaded for the life of the program: results and connections may
    // outlive any one caller.
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves everything at load, so a broken library fails here rather than at a later
    // call; the handle is never closed.
    if (!library)
        unavailable(soname, ::dlerror());
    // If any bind throws, this table is freed but the library stays loaded.
    auto api = std::make_unique<Libpq>();
    bind(library, soname, "PQconnectdbParams", api->connectdbParams);
    bind(library, soname, "PQstatus", api->status);
    bind(library, soname, "PQerrorMessage", api->errorMessage);
    bind(library, soname, "PQfinish", api->finish);
    bind(library, soname, "PQsetNoticeProcessor", api->setNoticeProcessor);
    bind(library, soname, "PQexec", api->exec);
    bind(library, soname, "PQexecParams", api->execParams);
    bind(library, soname, "PQprepare", api->prepare);
    bind(library, soname, "PQexecPrepared", api->execPrepared);
    bind(library, soname, "PQenterPipelineMode", api->enterPipelineMode);
    bind(library, soname, "PQexitPipelineMode", api->exitPipelineMode);
    bind(library, soname, "PQpipelineSync", api->pipelineSync);
    bind(library, soname, "PQsendQueryParams", api->sendQueryParams);
    bind(library, soname, "PQsendPrepare", api->sendPrepare);
    bind(library, soname, "PQsendQueryPrepared", api->sendQueryPrepared);
    bind(library, soname, "PQresultStatus", api->resultStatus);
    bind(library, soname, "PQresultErrorField", api->resultErrorField);
    bind(library, soname, "PQclear", api->clear);
    bind(library, soname, "PQntuples", api->ntuples);
    bind(library, soname, "PQgetisnull", api->getisnull);
    bind(library, soname, "PQgetvalue", api->getvalue);
    bind(library, soname, "PQgetlength", api->getlength);
    bind(library, soname, "PQcmdTuples", api->cmdTuples);
    bind(library, soname, "PQcmdStatus", api->cmdStatus);
    bind(library, soname, "PQputCopyData", api->putCopyData);
    bind(library, soname, "PQputCopyEnd", api->putCopyEnd);
    bind(library, soname, "PQgetCopyData", api->getCopyData);
    bind(library, soname, "PQgetResult", api->getResult);
    bind(library, soname, "PQfreemem", api->freemem);
    return api;
}

const Libpq& libpq()
{
    // A failed load is tried again on the next open: the user may install
    // the library while the window stays open.
    static std::mutex guard;
    static std::unique_ptr<Libpq> loaded;
    // The lock also covers the load itself, so two first opens cannot both load.
    const std::lock_guard lock(guard);
    // A thrown load leaves loaded null, which is what makes the next call try again.
    if (!loaded)
        loaded = loadLibpq(kSoname);
    return *loaded;
}

} // namespace brimora::dao::pg
