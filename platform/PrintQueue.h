#pragma once
// A print job for a queue of the system's print service (CUPS): created on the queue, filled with
// a PDF document part by part, finished. Every step that fails says why, in German, and the job is
// then not printed: the service gone, the queue removed or refusing jobs, the spool full.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

class PrintJob {
 public:
  PrintJob() = default;
  ~PrintJob();  // a job that was started and not finished is cancelled
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Creates the job on `queue` ("name" or "name/instance") with `title` and the job options
  // (name, value) and opens its document (a PDF file). False, with error(), when it cannot.
  bool start(const QString& queue, const QString& title, const QList<QPair<QByteArray, QByteArray>>& options);
  // Sends the next part of the document.
  bool write(const QByteArray& part);
  // Ends the document: the service has then taken the whole job.
  bool finish();

  int id() const { return id_; }
  // What went wrong, for the user: one German line.
  const QString& error() const { return error_; }

 private:
  bool fail();
  QByteArray queue_;
  QString name_;
  int id_ = 0;
  bool open_ = false;
  QString error_;
};

}  // namespace platform
