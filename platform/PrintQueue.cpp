#include "platform/PrintQueue.h"

#include <cups/cups.h>

namespace platform {

PrintJob::~PrintJob() {
  if (id_ > 0 && open_) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.constData(), id_, 0);
}

namespace {

// Whether the print service answers at all.
bool serviceAnswers() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

// Whether the service knows the queue.
bool queueKnown(const QByteArray& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  return true;
}

}  // namespace

// The service's last answer in the user's words. A queue that is gone reads like a lost connection
// ("internal error"): the service is asked again which of the two it is.
bool PrintJob::fail() {
  const ipp_status_t status = cupsLastError();
  const QString detail = QString::fromUtf8(cupsLastErrorString());
  if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
    error_ = QString("Der Drucker \"%1\" nimmt keine Aufträge an.").arg(name_);
  else if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || !serviceAnswers())
    error_ = "Der Druckdienst ist nicht erreichbar.";
  else if (status == IPP_STATUS_ERROR_NOT_FOUND || !queueKnown(queue_))
    error_ = QString("Den Drucker \"%1\" gibt es nicht mehr.").arg(name_);
  else
    error_ = QString("Der Drucker \"%1\" hat den Auftrag nicht angenommen (%2).").arg(name_, detail);
  if (id_ > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.constData(), id_, 0);
  open_ = false;
  return false;
}

bool PrintJob::start(const QString& queue, const QString& title, const QList<QPair<QByteArray, QByteArray>>& options) {
  name_ = queue;
  queue_ = queue.section('/', 0, 0).toUtf8();  // the service knows the queue, not its instance
  const QByteArray titel = title.toUtf8();
  cups_option_t* list = nullptr;
  int count = 0;
  for (const auto& [name, value] : options) count = cupsAddOption(name.constData(), value.constData(), count, &list);
  id_ = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.constData(), titel.constData(), count, list);
  cupsFreeOptions(count, list);
  if (id_ <= 0) return fail();
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.constData(), id_, titel.constData(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE)
    return fail();
  open_ = true;
  return true;
}

bool PrintJob::write(const QByteArray& part) {
  if (!open_) return false;
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, part.constData(), static_cast<size_t>(part.size())) != HTTP_STATUS_CONTINUE)
    return fail();
  return true;
}

bool PrintJob::finish() {
  if (!open_) return false;
  open_ = false;
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) return fail();
  return true;
}

}  // namespace platform
