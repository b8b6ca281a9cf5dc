/*
 * Draws a help page of text and an optional picture in fixed character cells, with one button
 * below. Sizes follow from the request: content_size finds the extent of text and picture, and
 * help_box_client_size adds room for the button. The constructor lays everything out once for a
 * window of fixed size, and paintEvent draws from the copies kept in the box.
 */
#include "platform/qt/dialogs/help_box.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "platform/res/res.h"

namespace {

// Where the text and the picture end.
QSize content_size(const HelpBoxRequest& r) {
    int w = r.width;
    int h = static_cast<int>(r.lines.size()) * r.cell_height;
    for (const std::string& line : r.lines) {
        // Counts characters of the QString, not bytes: an "ä" is two bytes in UTF-8 but takes one
        // cell, just as in paintEvent.
        w = std::max(w, static_cast<int>(QString::fromStdString(line).size()) * r.font_width);
    }
    if (r.image_width > 0 && r.image_height > 0) {
        w = std::max(w, r.image_x + r.image_width);
        h = std::max(h, r.image_y + r.image_height);
    }
    return {w, h};
}

class HelpBox : public QDialog {
public:
    HelpBox(const HelpBoxRequest& r, QWidget* parent) : QDialog(parent), request_(r) {
        setObjectName(QString("dialog%1").arg(r.id));
        const std::string_view title = res_dialog_text(r.id, 0);
        setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
        setModal(true);
        font_ = QFont("DejaVu Sans Mono");
        font_.setStyleHint(QFont::TypeWriter);
        font_.setFixedPitch(true);
        // Qt accepts only pixel sizes above 0.
        font_.setPixelSize(std::max(1, r.font_height));
        font_.setStyleStrategy(QFont::NoAntialias);
        const int bytes = r.image_width * r.image_height * 3;
        // If there are fewer bytes than the picture needs, image_ stays null and isn't painted;
        // its space is still counted in the size.
        if (r.image_width > 0 && r.image_height > 0 && static_cast<int>(r.image_rgb.size()) >= bytes) {
            // The row length is given because the rows have no padding: 5 pixels take 15 bytes,
            // where QImage would assume 16. QImage only points at the buffer, so copy() gives the
            // box its own pixels.
            image_ = QImage(r.image_rgb.data(), r.image_width, r.image_height, r.image_width * 3,
                            QImage::Format_RGB888)
                         .copy();
        }
        const std::string_view caption = res_dialog_text(r.id, help_box_button);
        button_ = new QPushButton(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), this);
        button_->setObjectName(QString::number(help_box_button));
        button_->setDefault(true);
        connect(button_, &QPushButton::clicked, this, [this] { done(help_box_button); });
        const QSize b = button_->sizeHint();
        const QSize client = help_box_client_size(r, b.height());
        const QSize content = content_size(r);
        // Centred, half a button height below the content. It depends on the content, not on the
        // window height, so a taller window leaves its spare room below the button.
        button_->setGeometry((client.width() - b.width()) / 2, content.height() + b.height() / 2, b.width(),
                             b.height());
        setFixedSize(client);
        QPalette p = palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
        setPalette(p);
        setAutoFillBackground(true);
        // x and y count from the parent's corner, while a dialog is placed in screen coordinates.
        if (parent != nullptr) move(parent->mapToGlobal(QPoint(r.x, r.y)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        const int ascent = QFontMetrics(font_).ascent();
        // Character by character, so that the pitch is the class's whatever
        // the face's own advance.
        for (std::size_t i = 0; i < request_.lines.size(); ++i) {
            const QString line = QString::fromStdString(request_.lines[i]);
            // drawText takes the baseline, so the ascent is added to the top of the row.
            const int y = static_cast<int>(i) * request_.cell_height + ascent;
            for (qsizetype k = 0; k < line.size(); ++k) {
                if (line[k] != ' ') painter.drawText(static_cast<int>(k) * request_.font_width, y, QString(line[k]));
            }
        }
        if (!image_.isNull()) painter.drawImage(request_.image_x, request_.image_y, image_);
    }
    void reject() override { done(box_cancel); }

private:
    HelpBoxRequest request_;
    QFont font_;
    QImage image_;
    QPushButton* button_ = nullptr;
};

}  // namespace

// With content 200 high and a button of 30, the button spans 215 to 245 and the client height is
// 260, leaving 15 on either side. A larger requested height wins; the requested width is already a
// minimum in content_size.
QSize help_box_client_size(const HelpBoxRequest& request, int button_height) {
    const QSize content = content_size(request);
    return {content.width(), std::max(request.height, content.height() + 2 * button_height)};
}

int32_t run_help_box_widget(QWidget* parent, const HelpBoxRequest& request) {
    HelpBox box(request, parent);
    return box.exec();
}
