<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>BurbCommandLine</name>
    <message>
        <source>Скачивает видео с YouTube в лучшем качестве и не сдаётся.</source>
        <translation>Downloads YouTube videos in the best quality and never gives up.</translation>
    </message>
    <message>
        <source>Показать эту справку и выйти.</source>
        <translation>Show this help and quit.</translation>
    </message>
    <message>
        <source>Показать версию и выйти.</source>
        <translation>Show the version and quit.</translation>
    </message>
    <message>
        <source>Ссылка на видео: вставляется в поле и сразу разбирается (в уже открытом окне, если оно есть).</source>
        <translation>A video link: goes into the field and is checked right away (in the open window, if there is one).</translation>
    </message>
    <message>
        <source>(справка: burblet --help)</source>
        <translation>(help: burblet --help)</translation>
    </message>
    <message>
        <source>нужна одна ссылка, а не %1</source>
        <translation>needs one link, not %1</translation>
    </message>
    <message>
        <source>«%1» — не ссылка на видео</source>
        <translation>“%1” isn’t a video link</translation>
    </message>
</context>
<context>
    <name>BurbError</name>
    <message>
        <source>yt-dlp вернул некорректные сведения о ролике.</source>
        <translation>yt-dlp returned broken details about the video.</translation>
    </message>
</context>
<context>
    <name>DownloadJob</name>
    <message>
        <source>Поле задания «%1» отсутствует или неверно.</source>
        <translation>The job’s “%1” field is missing or wrong.</translation>
    </message>
    <message>
        <source>Задание должно быть объектом JSON.</source>
        <translation>A job must be a JSON object.</translation>
    </message>
</context>
<context>
    <name>InstallText</name>
    <message>
        <source>yt-dlp установлен в %1</source>
        <translation>yt-dlp installed in %1</translation>
    </message>
    <message>
        <source>Нет связи с сервером обновлений — проверь подключение к интернету</source>
        <translation>Can’t reach the update server — check your internet connection</translation>
    </message>
    <message>
        <source>Сервер обновлений не ответил вовремя — yt-dlp не обновлён</source>
        <translation>The update server didn’t answer in time — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Загрузка yt-dlp оборвалась — файл не установлен</source>
        <translation>The yt-dlp download was cut off — nothing was installed</translation>
    </message>
    <message>
        <source>Сервер обновлений ответил ошибкой (HTTP %1) — yt-dlp не обновлён</source>
        <translation>The update server answered with an error (HTTP %1) — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Для yt-dlp нужен python3 версии 3.10 или новее — установи его и попробуй снова</source>
        <translation>yt-dlp needs python3 3.10 or newer — install it and try again</translation>
    </message>
    <message>
        <source>Сервер обновлений не дал подписи к списку контрольных сумм — yt-dlp не обновлён</source>
        <translation>The update server gave no signature for the checksum list — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Подпись списка контрольных сумм неверна — yt-dlp не обновлён</source>
        <translation>The checksum list’s signature is wrong — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Список контрольных сумм подписан не ключом yt-dlp — yt-dlp не обновлён</source>
        <translation>The checksum list isn’t signed with yt-dlp’s key — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Для проверки подписи нужна программа gpgv — установи пакет gpgv и попробуй снова</source>
        <translation>Checking the signature needs gpgv — install the gpgv package and try again</translation>
    </message>
    <message>
        <source>Не найден ключ для проверки подписи yt-dlp — yt-dlp не обновлён</source>
        <translation>The key for checking yt-dlp’s signature is missing — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Список контрольных сумм слишком велик — yt-dlp не обновлён</source>
        <translation>The checksum list is too big — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Подпись списка контрольных сумм слишком велика — yt-dlp не обновлён</source>
        <translation>The checksum list’s signature is too big — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Файл yt-dlp на сервере больше %1 МиБ — это не yt-dlp, файл не установлен</source>
        <translation>The yt-dlp file on the server is over %1 MiB — that’s not yt-dlp, nothing was installed</translation>
    </message>
    <message>
        <source>В списке контрольных сумм нет yt-dlp — файл не установлен</source>
        <translation>yt-dlp isn’t in the checksum list — nothing was installed</translation>
    </message>
    <message>
        <source>Контрольная сумма не совпала — файл не установлен</source>
        <translation>The checksum didn’t match — nothing was installed</translation>
    </message>
    <message>
        <source>Загруженный файл не работает как yt-dlp — файл не установлен</source>
        <translation>The downloaded file doesn’t work as yt-dlp — nothing was installed</translation>
    </message>
    <message>
        <source>Загруженный yt-dlp версии %1 старее нужной %2 — файл не установлен</source>
        <translation>The downloaded yt-dlp %1 is older than the needed %2 — nothing was installed</translation>
    </message>
    <message>
        <source>Обновление yt-dlp не уложилось в отведённое время — yt-dlp не обновлён</source>
        <translation>The yt-dlp update took too long — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Обновление yt-dlp отменено — прежний файл не тронут</source>
        <translation>yt-dlp update cancelled — the old file is untouched</translation>
    </message>
    <message>
        <source>Не удалось создать временную папку — yt-dlp не обновлён</source>
        <translation>Couldn’t create a temporary folder — yt-dlp wasn’t updated</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Couldn’t create the folder %1</translation>
    </message>
    <message>
        <source>Не удалось записать yt-dlp: %1</source>
        <translation>Couldn’t write yt-dlp: %1</translation>
    </message>
    <message>
        <source>Не удалось сделать yt-dlp исполняемым</source>
        <translation>Couldn’t make yt-dlp executable</translation>
    </message>
    <message>
        <source>Не удалось заменить %1: %2</source>
        <translation>Couldn’t replace %1: %2</translation>
    </message>
    <message>
        <source>В списке контрольных сумм yt-dlp назван дважды — файл не установлен</source>
        <translation>The checksum list names yt-dlp twice — file not installed</translation>
    </message>
    <message>
        <source>Загруженный yt-dlp %1 старее установленного %2 — оставляю установленный</source>
        <translation>The downloaded yt-dlp %1 is older than the installed %2 — keeping the installed one</translation>
    </message>
</context>
<context>
    <name>JobStateText</name>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Загрузка</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Повтор</source>
        <translation>Retrying</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Paused</translation>
    </message>
</context>
<context>
    <name>NoticeText</name>
    <message>
        <source>Готов к работе</source>
        <translation>Ready to hop</translation>
    </message>
    <message>
        <source>Найдено прерванное скачивание</source>
        <translation>Found an unfinished download</translation>
    </message>
    <message>
        <source>Сначала останови текущую загрузку</source>
        <translation>Stop the current download first</translation>
    </message>
    <message>
        <source>Останавливаю без удаления частичных файлов…</source>
        <translation>Stopping, keeping the partial files…</translation>
    </message>
    <message>
        <source>Скачивание: %1</source>
        <translation>Downloading: %1</translation>
    </message>
    <message>
        <source>Загрузка завершена ✓</source>
        <translation>Download finished ✓</translation>
    </message>
    <message>
        <source>Загрузка остановлена: файлы повреждены</source>
        <translation>Download stopped: the files are damaged</translation>
    </message>
    <message>
        <source>Жду восстановления соединения…</source>
        <translation>Waiting for the connection to come back…</translation>
    </message>
    <message>
        <source>Загрузка остановлена — можно продолжить</source>
        <translation>Download stopped — you can resume</translation>
    </message>
    <message>
        <source>Загрузка приостановлена</source>
        <translation>Download paused</translation>
    </message>
    <message>
        <source>Не удаётся сохранить состояние: %1</source>
        <translation>Can’t save the state: %1</translation>
    </message>
    <message>
        <source>Вставь ссылку на YouTube — сведения появятся автоматически.</source>
        <translation>Paste a YouTube link — the details will show up on their own.</translation>
    </message>
    <message>
        <source>Ожидаю правильную ссылку на отдельное видео YouTube…</source>
        <translation>Waiting for a link to a single YouTube video…</translation>
    </message>
    <message>
        <source>Подготовка анализа…</source>
        <translation>Getting ready to check…</translation>
    </message>
    <message>
        <source>Читаю сведения о ролике…</source>
        <translation>Reading the video’s details…</translation>
    </message>
    <message>
        <source>Ролик найден — можно скачивать</source>
        <translation>Video found — ready to download</translation>
    </message>
    <message>
        <source>Анализ не удался: %1</source>
        <translation>Couldn’t check the link: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать ролик. Проверь интернет, ссылку или доступ YouTube.</source>
        <translation>Couldn’t read the video. Check your internet, the link, or YouTube access.</translation>
    </message>
    <message>
        <source>Не удалось запустить yt-dlp: %1</source>
        <translation>Couldn’t start yt-dlp: %1</translation>
    </message>
    <message>
        <source>YouTube изменился, и этот yt-dlp с ним не справляется — вышел yt-dlp %1</source>
        <translation>YouTube has changed and this yt-dlp can’t keep up — yt-dlp %1 is out</translation>
    </message>
    <message>
        <source>YouTube изменился, и этот yt-dlp с ним не справляется</source>
        <translation>YouTube has changed and this yt-dlp can’t keep up</translation>
    </message>
    <message>
        <source>Читаю список заданий…</source>
        <translation>Reading the job list…</translation>
    </message>
    <message>
        <source>Жду новой попытки…</source>
        <translation>Waiting for the next attempt…</translation>
    </message>
    <message>
        <source>Жду новой попытки: %1</source>
        <translation>Waiting for the next attempt: %1</translation>
    </message>
    <message>
        <source>Это ссылка на список видео</source>
        <translation>This is a link to a list of videos</translation>
    </message>
    <message>
        <source>Подготовка к чтению списка…</source>
        <translation>Getting ready to read the list…</translation>
    </message>
    <message>
        <source>Читаю список видео…</source>
        <translation>Reading the list of videos…</translation>
    </message>
    <message>
        <source>Не удалось прочитать список: %1</source>
        <translation>Could not read the list: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать список. Проверь интернет, ссылку или доступ YouTube.</source>
        <translation>Could not read the list. Check the internet connection, the link or access to YouTube.</translation>
    </message>
    <message>
        <source>В списке нет видео</source>
        <translation>The list has no videos</translation>
    </message>
    <message numerus="yes">
        <source>В списке %n роликов</source>
        <translation>
            <numerusform>%n video in the list</numerusform>
            <numerusform>%n videos in the list</numerusform>
        </translation>
    </message>
    <message>
        <source>Всё из списка уже скачано в эту папку или ждёт в очереди</source>
        <translation>Everything in the list is already downloaded to this folder or waiting in the queue</translation>
    </message>
    <message numerus="yes">
        <source>В очередь добавлено %n роликов</source>
        <translation>
            <numerusform>%n video added to the queue</numerusform>
            <numerusform>%n videos added to the queue</numerusform>
        </translation>
    </message>
    <message>
        <source>Ролик найден — можно поставить в очередь</source>
        <translation>Video found — it can be queued</translation>
    </message>
</context>
<context>
    <name>PersistedData</name>
    <message>
        <source>Файл состояния должен быть объектом JSON.</source>
        <translation>The state file must be a JSON object.</translation>
    </message>
    <message>
        <source>В файле состояния нет списка заданий.</source>
        <translation>The state file has no list of jobs.</translation>
    </message>
    <message>
        <source>В файле состояния нет папки.</source>
        <translation>The state file has no folder.</translation>
    </message>
    <message>
        <source>Неверное поле cookiesBrowser в файле состояния.</source>
        <translation>The state file’s cookiesBrowser field is wrong.</translation>
    </message>
</context>
<context>
    <name>SavedJobCheck</name>
    <message>
        <source>ссылка не ведёт на видео YouTube</source>
        <translation>the link isn’t a YouTube video</translation>
    </message>
    <message>
        <source>имя файла выводит за пределы папки</source>
        <translation>the file name leads outside the folder</translation>
    </message>
    <message>
        <source>папка задана не полным путём</source>
        <translation>the folder isn’t a full path</translation>
    </message>
</context>
<context>
    <name>SpokenText</name>
    <message numerus="yes">
        <source>%n процентов</source>
        <translation>
            <numerusform>%n percent</numerusform>
            <numerusform>%n percent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Загружено %n процентов</source>
        <translation>
            <numerusform>%n percent downloaded</numerusform>
            <numerusform>%n percent downloaded</numerusform>
        </translation>
    </message>
    <message>
        <source>Загрузка началась</source>
        <translation>Download started</translation>
    </message>
    <message>
        <source>Загрузка началась: %1</source>
        <translation>Download started: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>StateStore</name>
    <message>
        <source>не удалось создать папку «%1»</source>
        <translation>couldn’t create the folder “%1”</translation>
    </message>
    <message>
        <source>не удалось сохранить повреждённый файл «%1»</source>
        <translation>couldn’t keep the damaged file “%1”</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>ru_RU</source>
        <comment>The locale whose decimal separator the status lines use: en_US in English</comment>
        <translation>en_US</translation>
    </message>
    <message>
        <source>Б</source>
        <translation>B</translation>
    </message>
    <message>
        <source>КиБ</source>
        <translation>KiB</translation>
    </message>
    <message>
        <source>МиБ</source>
        <translation>MiB</translation>
    </message>
    <message>
        <source>ГиБ</source>
        <translation>GiB</translation>
    </message>
    <message>
        <source>ТиБ</source>
        <translation>TiB</translation>
    </message>
    <message>
        <source>ПиБ</source>
        <translation>PiB</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>A figure and its unit</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Видео</source>
        <comment>The part of the download</comment>
        <translation>Video</translation>
    </message>
    <message>
        <source>Звук</source>
        <comment>The part of the download</comment>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Загрузка</source>
        <comment>The part of the download: the whole file</comment>
        <translation>Download</translation>
    </message>
    <message>
        <source>%1: %2 %</source>
        <comment>Part of the download: percent</comment>
        <translation>%1: %2%</translation>
    </message>
    <message>
        <source>из %1</source>
        <comment>Of the total size</comment>
        <translation>of %1</translation>
    </message>
    <message>
        <source>%1/с</source>
        <comment>Speed</comment>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>ещё %1</source>
        <comment>Time left</comment>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>Склеиваю видео и звук…</source>
        <translation>Joining video and audio…</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>файл слишком велик для файловой системы папки</source>
        <translation>the file is too big for the folder’s file system</translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation>the disk quota is used up</translation>
    </message>
    <message>
        <source>yt-dlp не принял команду</source>
        <translation>yt-dlp didn’t accept the command</translation>
    </message>
    <message>
        <source>сервер отказал в докачке (416)</source>
        <translation>the server refused to resume (416)</translation>
    </message>
    <message>
        <source>не удалась склейка видео и звука</source>
        <translation>joining video and audio failed</translation>
    </message>
    <message>
        <source>ролик недоступен</source>
        <translation>the video isn’t available</translation>
    </message>
    <message>
        <source>сервер ответил %1</source>
        <translation>the server answered %1</translation>
    </message>
    <message>
        <source>нет связи с сервером</source>
        <translation>can’t reach the server</translation>
    </message>
    <message>
        <source>Сбой (код %1).</source>
        <translation>Failed (code %1).</translation>
    </message>
    <message>
        <source>Готовый файл не найден.</source>
        <translation>The finished file wasn’t found.</translation>
    </message>
    <message>
        <source>Новая попытка через %1 с. Попыток без ограничений.</source>
        <translation>Trying again in %1 s. No limit on tries.</translation>
    </message>
    <message>
        <source>Причина: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>. Недописанная часть скачается заново.</source>
        <translation>. The unfinished part will download again.</translation>
    </message>
    <message>
        <source>повтор через %1 с</source>
        <translation>retrying in %1 s</translation>
    </message>
    <message>
        <source>Сбой связи — %1</source>
        <translation>Connection trouble — %1</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <comment>Reason — pause</comment>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>Ожидает загрузки</source>
        <translation>Waiting to download</translation>
    </message>
    <message>
        <source>Подключение к YouTube…</source>
        <translation>Connecting to YouTube…</translation>
    </message>
    <message>
        <source>%1 (попытка %2)</source>
        <translation>%1 (try %2)</translation>
    </message>
    <message>
        <source>Готово! Видео сохранено в папке.</source>
        <translation>Done! The video is in your folder.</translation>
    </message>
    <message>
        <source>Остановлено. Частичные файлы сохранены.</source>
        <translation>Stopped. Partial files kept.</translation>
    </message>
    <message>
        <source>Остановлено. Можно продолжить.</source>
        <translation>Stopped. You can resume any time.</translation>
    </message>
    <message>
        <source>Сессия прервалась — можно продолжить</source>
        <translation>The session was cut short — you can resume</translation>
    </message>
    <message>
        <source>Приложение дважды аварийно закрылось, продолжая эту загрузку, поэтому она не продолжена сама. Нажми «Продолжить», чтобы попробовать снова.</source>
        <translation>The app crashed twice while resuming this download, so it didn’t resume on its own. Press “Resume” to try again.</translation>
    </message>
    <message>
        <source>Не удалось убедиться, что Burblet открыт один раз, поэтому загрузка не продолжена сама. Нажми «Продолжить», если другой копии нет.</source>
        <translation>Couldn’t make sure only one Burblet is open, so the download didn’t resume on its own. Press “Resume” if no other copy is running.</translation>
    </message>
    <message>
        <source>Начинаю заново</source>
        <translation>Starting over</translation>
    </message>
    <message>
        <source>Нет места на диске — освободи место, загрузка продолжится сама</source>
        <translation>The disk is full — free some space and the download will carry on</translation>
    </message>
    <message>
        <source>Место на диске есть — продолжаю</source>
        <translation>There’s room on the disk — carrying on</translation>
    </message>
    <message>
        <source>Сеть вернулась — продолжаю</source>
        <translation>The network is back — carrying on</translation>
    </message>
    <message>
        <source>Фрагмент %1 застрял — начинаю его заново</source>
        <translation>Fragment %1 got stuck — starting it over</translation>
    </message>
    <message>
        <source>Склейка не удаётся: частичные файлы повреждены — нажми «Начать заново».</source>
        <translation>Can’t join the parts: the partial files are damaged — press “Start over”.</translation>
    </message>
    <message>
        <source>Задание в файле состояния повреждено: %1 — запускать его нельзя. Удали его и начни загрузку заново.</source>
        <translation>This job in the state file is damaged: %1 — it can’t be run. Remove it and start the download again.</translation>
    </message>
    <message>
        <source>Файловая система папки не хранит такие большие файлы — загрузка остановлена. Выбери папку на другом диске и скачай ролик туда.</source>
        <translation>The folder’s file system can’t hold files this big — the download stopped. Pick a folder on another disk and download the video there.</translation>
    </message>
    <message>
        <source>Файловая система папки (%1) не хранит такие большие файлы — загрузка остановлена. Выбери папку на другом диске и скачай ролик туда.</source>
        <translation>The folder’s file system (%1) can’t hold files this big — the download stopped. Pick a folder on another disk and download the video there.</translation>
    </message>
    <message>
        <source>yt-dlp не знает параметр %1 — обнови yt-dlp.</source>
        <translation>yt-dlp doesn’t know the option %1 — update yt-dlp.</translation>
    </message>
    <message>
        <source>yt-dlp не принял команду — обнови yt-dlp.</source>
        <translation>yt-dlp didn’t accept the command — update yt-dlp.</translation>
    </message>
    <message>
        <source>Папка недоступна: %1</source>
        <translation>Can’t use the folder: %1</translation>
    </message>
    <message>
        <source>«%1» не найдена (диск не подключён?) — загрузка продолжится, когда она появится.</source>
        <translation>“%1” isn’t there (disk unplugged?) — the download will carry on once it’s back.</translation>
    </message>
    <message>
        <source>Папка снова на месте — продолжаю</source>
        <translation>The folder is back — carrying on</translation>
    </message>
    <message>
        <source>Не удалось запустить: %1</source>
        <translation>Couldn’t start: %1</translation>
    </message>
    <message>
        <source>Сбой: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>«%1» — это файл, а не папка.</source>
        <translation>“%1” is a file, not a folder.</translation>
    </message>
    <message>
        <source>нет прав на запись в «%1».</source>
        <translation>no permission to write to “%1”.</translation>
    </message>
    <message>
        <source>не удалось создать папку «%1».</source>
        <translation>couldn’t create the folder “%1”.</translation>
    </message>
    <message>
        <source>ролик скрыт владельцем</source>
        <translation>the owner has made the video private</translation>
    </message>
    <message>
        <source>ролик удалён</source>
        <translation>the video was removed</translation>
    </message>
    <message>
        <source>ролик только для спонсоров канала</source>
        <translation>the video is for the channel’s members only</translation>
    </message>
    <message>
        <source>ролик недоступен в твоей стране</source>
        <translation>the video isn’t available in your country</translation>
    </message>
    <message>
        <source>ролик с ограничением по возрасту — выбери в «Cookies» браузер, где ты вошёл в YouTube</source>
        <translation>the video is age-restricted — pick a browser you’re signed in to YouTube with under “Cookies”</translation>
    </message>
    <message>
        <source>YouTube изменился, и этот yt-dlp с ним не справляется — нужен новый yt-dlp</source>
        <translation>YouTube has changed and this yt-dlp can’t keep up — a newer yt-dlp is needed</translation>
    </message>
    <message>
        <source>YouTube просит подтвердить, что ты не робот — выбери в «Cookies» браузер, где ты вошёл в YouTube</source>
        <translation>YouTube wants proof you’re not a bot — pick a browser you’re signed in to YouTube with under “Cookies”</translation>
    </message>
    <message>
        <source>YouTube ограничил запросы отсюда на время до часа</source>
        <translation>YouTube has limited requests from here for up to an hour</translation>
    </message>
    <message>
        <source>имя файла слишком длинное для этой папки</source>
        <translation>the file name is too long for this folder</translation>
    </message>
    <message>
        <source>не удалось прочитать cookies браузера — закрой его или выбери другой в «Cookies»</source>
        <translation>couldn’t read the browser’s cookies — close it or pick another under “Cookies”</translation>
    </message>
    <message>
        <source>не удалось прочитать cookies %1 — закрой %1 или выбери другой браузер в «Cookies»</source>
        <translation>couldn’t read %1’s cookies — close %1 or pick another browser under “Cookies”</translation>
    </message>
    <message>
        <source>Продолжу сам через %1.</source>
        <translation>Carrying on by myself in %1.</translation>
    </message>
    <message>
        <source>Проверю снова через %1.</source>
        <translation>Checking again in %1.</translation>
    </message>
    <message>
        <source>Папка не принимает такое длинное имя файла — загрузка остановлена. Выбери другую папку или продолжи позже.</source>
        <translation>The folder won’t take a file name this long — the download has stopped. Pick another folder or continue later.</translation>
    </message>
    <message>
        <source>Нет места на диске: загрузке нужно %1 свободного места — освободи его, и она продолжится сама</source>
        <translation>The disk is full: the download needs %1 of free space — free it and it carries on by itself</translation>
    </message>
    <message>
        <source>путь к папке «%1» длиннее, чем позволяет система.</source>
        <translation>the path to “%1” is longer than the system allows.</translation>
    </message>
    <message>
        <source>Загрузка минуту не двигалась — начинаю попытку заново</source>
        <translation>The download hasn’t moved for a minute — starting a new try</translation>
    </message>
    <message>
        <source>Скорость упала в двадцать раз и не поднимается — начинаю попытку заново</source>
        <translation>The speed fell twentyfold and stays there — starting a new try</translation>
    </message>
    <message>
        <source>в готовом файле не хватало части — скачиваю заново</source>
        <translation>the finished file lacked a part — downloading it again</translation>
    </message>
    <message>
        <source>Компьютер проснулся — продолжаю</source>
        <translation>The computer woke up — carrying on</translation>
    </message>
    <message>
        <source>В очереди — начнётся сама после текущей загрузки</source>
        <translation>Queued — starts by itself after the current download</translation>
    </message>
</context>
<context>
    <name>ToolWords</name>
    <message>
        <source>Не найден %1</source>
        <comment>A program</comment>
        <translation>%1 not found</translation>
    </message>
    <message>
        <source>%1. Проверь установку инструментов в README.</source>
        <translation>%1. See the README for how to install the tools.</translation>
    </message>
    <message>
        <source>yt-dlp устарел (версия %1, нужна %2 или новее)</source>
        <translation>yt-dlp is out of date (version %1, needs %2 or newer)</translation>
    </message>
    <message>
        <source>yt-dlp давно не обновлялся (версия %1)</source>
        <translation>yt-dlp hasn’t been updated in a while (version %1)</translation>
    </message>
    <message>
        <source>файл не найден</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>это папка, а не программа</source>
        <translation>it’s a folder, not a program</translation>
    </message>
    <message>
        <source>нет прав на запуск</source>
        <translation>no permission to run it</translation>
    </message>
    <message>
        <source>не найдена программа, которая его запускает (первая строка файла)</source>
        <translation>the program that runs it wasn’t found (the file’s first line)</translation>
    </message>
    <message>
        <source>причина неизвестна</source>
        <translation>reason unknown</translation>
    </message>
    <message>
        <source>yt-dlp давно не обновлялся (версия %1) — вышел yt-dlp %2</source>
        <translation>yt-dlp hasn’t been updated in a while (version %1) — yt-dlp %2 is out</translation>
    </message>
    <message>
        <source>Даже новейший yt-dlp %1 не справляется с изменениями YouTube, а в ночной сборке исправление может уже быть</source>
        <translation>Even the newest yt-dlp %1 can’t keep up with YouTube’s changes; a nightly build may already have the fix</translation>
    </message>
    <message>
        <source>Взять ночную сборку yt-dlp</source>
        <translation>Use a nightly build of yt-dlp</translation>
    </message>
</context>
<context>
    <name>VideoInfo</name>
    <message>
        <source>Видео %1</source>
        <comment>A title for a video without one</comment>
        <translation>Video %1</translation>
    </message>
</context>
<context>
    <name>burb::BurbFolderCard</name>
    <message>
        <source>Не использовать</source>
        <translation>Don’t use</translation>
    </message>
    <message>
        <source>Сохранение</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Изменить…</source>
        <translation>Change…</translation>
    </message>
    <message>
        <source>yt-dlp не читает cookies %1 на этой системе — загрузка идёт без них. Выбери другой браузер.</source>
        <translation>yt-dlp can’t read %1’s cookies on this system — downloading without them. Pick another browser.</translation>
    </message>
</context>
<context>
    <name>burb::BurbJobsModel</name>
    <message>
        <source>№ %1 в очереди</source>
        <translation>#%1 in the queue</translation>
    </message>
</context>
<context>
    <name>burb::BurbJobsSheet</name>
    <message>
        <source>Сохранённые задания</source>
        <translation>Saved jobs</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Выбери задание, чтобы продолжить его из главного окна. Файлы .part/.ytdl сохраняются.</source>
        <translation>Pick a job to resume it from the main window. .part/.ytdl files are kept.</translation>
    </message>
    <message>
        <source>Здесь появятся скачивания — история сохраняется между запусками.</source>
        <translation>Your downloads will show up here — the history is kept between launches.</translation>
    </message>
    <message>
        <source>Убрать выбранное из списка</source>
        <translation>Remove selected from the list</translation>
    </message>
    <message>
        <source>Закрыть список (%1)</source>
        <translation>Close the list (%1)</translation>
    </message>
    <message>
        <source>Файлы на диске не удаляются (%1)</source>
        <translation>Files on disk are not deleted (%1)</translation>
    </message>
    <message>
        <source>Выше</source>
        <translation>Earlier</translation>
    </message>
    <message>
        <source>Начать это задание раньше (%1)</source>
        <translation>Start this job sooner (%1)</translation>
    </message>
    <message>
        <source>Ниже</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Начать это задание позже (%1)</source>
        <translation>Start this job later (%1)</translation>
    </message>
    <message>
        <source>Убрать из очереди</source>
        <translation>Take out of the queue</translation>
    </message>
    <message>
        <source>Задание останется в списке на паузе</source>
        <translation>The job stays in the list, paused</translation>
    </message>
</context>
<context>
    <name>burb::BurbJobsStrip</name>
    <message>
        <source>Заданий пока нет</source>
        <translation>No jobs yet</translation>
    </message>
    <message>
        <source>Все задания (%1)…</source>
        <translation>All jobs (%1)…</translation>
    </message>
    <message>
        <source>Сейчас идёт:</source>
        <translation>Now running:</translation>
    </message>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Показать в окне задание, которое сейчас скачивается</source>
        <translation>Show the job that is downloading now in the window</translation>
    </message>
    <message>
        <source>Задание не выбрано</source>
        <translation>No job picked</translation>
    </message>
    <message numerus="yes">
        <source>В очереди: %n</source>
        <translation>
            <numerusform>Queued: %n</numerusform>
            <numerusform>Queued: %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>burb::BurbPreviewBox</name>
    <message>
        <source>Превью</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>burb::BurbProgressCard</name>
    <message>
        <source>Загрузка</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Скачать видео</source>
        <translation>Download video</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Начать заново</source>
        <translation>Start over</translation>
    </message>
    <message>
        <source>Удалить частичные файлы этого ролика и скачать его заново</source>
        <translation>Delete this video’s partial files and download it again</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Открыть папку</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Пока ничего не скачивается</source>
        <translation>Nothing downloading yet</translation>
    </message>
    <message>
        <source>Повторы остановлены: склейка видео и звука трижды не удалась одинаково — «Начать заново» удалит частичные файлы и скачает ролик с нуля</source>
        <translation>Retries stopped: merging the video and the sound failed the same way three times — “Start over” removes the partial files and downloads the video from scratch</translation>
    </message>
    <message>
        <source>Скачать видео (Enter в поле ссылки)</source>
        <translation>Download video (Enter in the link field)</translation>
    </message>
    <message numerus="yes">
        <source>Неограниченные повторы • .part/.ytdl сохраняются • %n потоков фрагментов · авто</source>
        <translation>
            <numerusform>Unlimited retries • .part/.ytdl kept • %n fragment thread · auto</numerusform>
            <numerusform>Unlimited retries • .part/.ytdl kept • %n fragment threads · auto</numerusform>
        </translation>
    </message>
    <message>
        <source>Сейчас скачивается другое задание — оно в строке внизу</source>
        <translation>Another job is downloading — it is in the strip below</translation>
    </message>
    <message>
        <source>В очередь</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>Поставить видео в очередь после текущей загрузки (Enter в поле ссылки)</source>
        <translation>Queue the video after the current download (Enter in the link field)</translation>
    </message>
</context>
<context>
    <name>burb::BurbText</name>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Копировать весь текст</source>
        <translation>Copy all text</translation>
    </message>
</context>
<context>
    <name>burb::BurbUrlCard</name>
    <message>
        <source>Ссылка на видео</source>
        <translation>Video link</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Анализ</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>Обновить yt-dlp</source>
        <translation>Update yt-dlp</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Установить yt-dlp</source>
        <translation>Install yt-dlp</translation>
    </message>
    <message>
        <source>Загружаю yt-dlp…</source>
        <translation>Fetching yt-dlp…</translation>
    </message>
    <message>
        <source>%1 — нажми «%2»</source>
        <translation>%1 — press “%2”</translation>
    </message>
    <message>
        <source>Обновлять yt-dlp самому</source>
        <translation>Let Burblet update yt-dlp by itself</translation>
    </message>
</context>
<context>
    <name>burb::BurbVideoCard</name>
    <message>
        <source>Здесь появится название видео</source>
        <translation>The video’s title will show up here</translation>
    </message>
    <message>
        <source>Информация о ролике</source>
        <translation>About the video</translation>
    </message>
    <message>
        <source>В папке свободно %1, а ролику нужно около %2 — освободи место, иначе загрузка остановится и подождёт его</source>
        <translation>The folder has %1 free and the video needs about %2 — free some space, or the download will stop and wait for it</translation>
    </message>
    <message>
        <source>Только это видео</source>
        <translation>Only this video</translation>
    </message>
    <message>
        <source>Весь список</source>
        <translation>The whole list</translation>
    </message>
    <message>
        <source>Добавить все в очередь</source>
        <translation>Add all to the queue</translation>
    </message>
    <message>
        <source>Список без названия</source>
        <translation>Untitled list</translation>
    </message>
    <message>
        <source>Список видео</source>
        <translation>List of videos</translation>
    </message>
</context>
<context>
    <name>burb::BurbWindow</name>
    <message>
        <source>Лягушка Burblet</source>
        <translation>Burblet the frog</translation>
    </message>
    <message>
        <source>Максимальное качество. Неубиваемая дозагрузка. И пузырьки.</source>
        <translation>Top quality. Unstoppable resuming. And bubbles.</translation>
    </message>
    <message>
        <source>Ссылка на видео (%1). Enter — скачать или поставить в очередь</source>
        <translation>Link to the video (%1). Enter downloads or queues it</translation>
    </message>
</context>
<context>
    <name>burb::BurbletApp</name>
    <message>
        <source>Выбрать</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>burblet: Burblet уже запущен, но не ответил — ссылка не передана</source>
        <translation>burblet: Burblet is already running but didn’t answer — the link was not handed over</translation>
    </message>
</context>
<context>
    <name>burb::DesktopNotifier</name>
    <message>
        <source>Загрузка завершена</source>
        <translation>Download finished</translation>
    </message>
    <message>
        <source>Загрузка приостановлена</source>
        <translation>Download paused</translation>
    </message>
</context>
<context>
    <name>burb::KwaBubble</name>
    <message>
        <source>Ква</source>
        <comment>What the frog says</comment>
        <translation>Ribbit</translation>
    </message>
</context>
<context>
    <name>burb::LiquidGauge</name>
    <message>
        <source>Загружено</source>
        <translation>Downloaded</translation>
    </message>
</context>
<context>
    <name>burb::SleepInhibitor</name>
    <message>
        <source>Идёт загрузка видео</source>
        <translation>Downloading a video</translation>
    </message>
</context>
</TS>
