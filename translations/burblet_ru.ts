<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>NoticeText</name>
    <message numerus="yes">
        <source>В списке %n роликов</source>
        <translation>
            <numerusform>В списке %n ролик</numerusform>
            <numerusform>В списке %n ролика</numerusform>
            <numerusform>В списке %n роликов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>В очередь добавлено %n роликов</source>
        <translation>
            <numerusform>В очередь добавлен %n ролик</numerusform>
            <numerusform>В очередь добавлено %n ролика</numerusform>
            <numerusform>В очередь добавлено %n роликов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpokenText</name>
    <message numerus="yes">
        <source>%n процентов</source>
        <translation>
            <numerusform>%n процент</numerusform>
            <numerusform>%n процента</numerusform>
            <numerusform>%n процентов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Загружено %n процентов</source>
        <translation>
            <numerusform>Загружен %n процент</numerusform>
            <numerusform>Загружено %n процента</numerusform>
            <numerusform>Загружено %n процентов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>burb::BurbJobsStrip</name>
    <message numerus="yes">
        <source>В очереди: %n</source>
        <translation>
            <numerusform>В очереди: %n</numerusform>
            <numerusform>В очереди: %n</numerusform>
            <numerusform>В очереди: %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>burb::BurbProgressCard</name>
    <message numerus="yes">
        <source>Неограниченные повторы • .part/.ytdl сохраняются • %n потоков фрагментов · авто</source>
        <translation>
            <numerusform>Неограниченные повторы • .part/.ytdl сохраняются • %n поток фрагментов · авто</numerusform>
            <numerusform>Неограниченные повторы • .part/.ytdl сохраняются • %n потока фрагментов · авто</numerusform>
            <numerusform>Неограниченные повторы • .part/.ytdl сохраняются • %n потоков фрагментов · авто</numerusform>
        </translation>
    </message>
</context>
</TS>
