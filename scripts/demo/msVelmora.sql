-- The demo database of scripts/run: stored SQL texts as another application keeps them, one
-- row per statement (Kljuc names the job, Poz its step). Line breaks become CR LF at the end.
DROP TABLE IF EXISTS RunSQLPost;
CREATE TABLE RunSQLPost (
  Kljuc varchar(20) NOT NULL,
  Poz integer NOT NULL,
  SQLExp text,
  PRIMARY KEY (Kljuc, Poz)
);

INSERT INTO RunSQLPost VALUES ('NAROCILA', 1,
'SELECT n.Stevilka, n.Datum, k.Naziv
  FROM Narocila n
  JOIN Kupci k ON k.Sifra = n.Kupec
 WHERE n.Status = ''ODPRTO''
 ORDER BY n.Datum DESC');
INSERT INTO RunSQLPost VALUES ('NAROCILA', 2,
'UPDATE Narocila
   SET Status = ''ZAPRTO'',
       Zaprl = SUSER_SNAME(),
       DatumZaprtja = GETDATE()
 WHERE Status = ''DOBAVLJENO''
   AND DatumDobave < DATEADD(day, -30, GETDATE())');
INSERT INTO RunSQLPost VALUES ('NAROCILA', 3,
'insert into NarocilaArhiv (Stevilka, Datum, Kupec, Znesek)
select Stevilka, Datum, Kupec, Znesek
  from Narocila
 where Status = ''ZAPRTO''
   and year(DatumZaprtja) < year(getdate()) - 1');
INSERT INTO RunSQLPost VALUES ('NAROCILA', 4,
'DELETE FROM Narocila
 WHERE Status = ''ZAPRTO''
   AND Stevilka IN (SELECT Stevilka FROM NarocilaArhiv)');
INSERT INTO RunSQLPost VALUES ('NAROCILA', 5,
'Select Kupec, Count(*) As Stevilo, Sum(Znesek) As Skupaj
  From Narocila
 Where Datum >= :DatumOd
 Group By Kupec
Having Sum(Znesek) > 10000');

INSERT INTO RunSQLPost VALUES ('ZALOGA', 1,
'SELECT a.Sifra, a.Naziv, z.Kolicina, z.Skladisce
  FROM Artikli a
  LEFT JOIN Zaloga z ON z.Artikel = a.Sifra
 WHERE z.Kolicina < a.MinZaloga
    OR z.Kolicina IS NULL');
INSERT INTO RunSQLPost VALUES ('ZALOGA', 2,
'update z
   set z.Kolicina = z.Kolicina - p.Kolicina
  from Zaloga z
  join Prevzemnice p on p.Artikel = z.Artikel and p.Skladisce = z.Skladisce
 where p.Knjizeno = 0');
INSERT INTO RunSQLPost VALUES ('ZALOGA', 3,
'UPDATE Prevzemnice SET Knjizeno = 1, DatumKnjizenja = GETDATE() WHERE Knjizeno = 0');
INSERT INTO RunSQLPost VALUES ('ZALOGA', 4,
'-- inventura: razlike nad pragom
SELECT i.Artikel, i.Presteto, z.Kolicina,
       i.Presteto - z.Kolicina AS Razlika
  FROM Inventura i
  JOIN Zaloga z ON z.Artikel = i.Artikel AND z.Skladisce = i.Skladisce
 WHERE ABS(i.Presteto - z.Kolicina) > 5');
INSERT INTO RunSQLPost VALUES ('ZALOGA', 5,
'-- vrednost zaloge po skladiščih
Select Skladisce, Sum(Kolicina * NabavnaCena) As Vrednost
  From Zaloga
 Group By Skladisce
 Order By Vrednost Desc');

INSERT INTO RunSQLPost VALUES ('RACUNI', 1,
'SELECT r.Stevilka, r.Datum, r.Kupec, r.Znesek, r.Placano
  FROM Racuni r
 WHERE r.Placano < r.Znesek
   AND r.Zapadlost < GETDATE()');
INSERT INTO RunSQLPost VALUES ('RACUNI', 2,
'INSERT INTO Opomini (Racun, Datum, Stopnja)
SELECT r.Stevilka, GETDATE(),
       ISNULL((SELECT MAX(o.Stopnja) FROM Opomini o WHERE o.Racun = r.Stevilka), 0) + 1
  FROM Racuni r
 WHERE r.Placano < r.Znesek
   AND r.Zapadlost < DATEADD(day, -15, GETDATE())');
INSERT INTO RunSQLPost VALUES ('RACUNI', 3,
'update Racuni
   set Placano = (select isnull(sum(p.Znesek), 0) from Placila p where p.Racun = Racuni.Stevilka)
 where Status <> ''STORNO''');
INSERT INTO RunSQLPost VALUES ('RACUNI', 4,
'SELECT Kupec, SUM(Znesek - Placano) AS Dolg
  FROM Racuni
 WHERE Status <> ''STORNO''
 GROUP BY Kupec
 ORDER BY Dolg DESC');
INSERT INTO RunSQLPost VALUES ('RACUNI', 5,
'Select r.Stevilka, r.Znesek, d.Stopnja, r.Znesek * d.Stopnja / 100 As DDV
  From Racuni r
  Join DDVStopnje d On d.Sifra = r.DDVSifra
 Where r.Datum Between :Od And :Do');

INSERT INTO RunSQLPost VALUES ('KUPCI', 1,
'SELECT Sifra, Naziv, Naslov, Posta, Kraj, DavcnaSt
  FROM Kupci
 WHERE Aktiven = 1
 ORDER BY Naziv');
INSERT INTO RunSQLPost VALUES ('KUPCI', 2,
'UPDATE Kupci
   SET Aktiven = 0
 WHERE Sifra NOT IN (SELECT DISTINCT Kupec FROM Racuni WHERE Datum > DATEADD(year, -3, GETDATE()))');
INSERT INTO RunSQLPost VALUES ('KUPCI', 3,
'select k.Sifra, k.Naziv, k.Limit, sum(r.Znesek - r.Placano) as Odprto
  from Kupci k
  join Racuni r on r.Kupec = k.Sifra
 group by k.Sifra, k.Naziv, k.Limit
having sum(r.Znesek - r.Placano) > k.Limit');
INSERT INTO RunSQLPost VALUES ('KUPCI', 4,
'SELECT DavcnaSt, COUNT(*) AS Podvojeni
  FROM Kupci
 GROUP BY DavcnaSt
HAVING COUNT(*) > 1');

INSERT INTO RunSQLPost VALUES ('PLACE', 1,
'SELECT d.Sifra, d.Priimek, d.Ime, d.Oddelek, p.Bruto
  FROM Delavci d
  JOIN Place p ON p.Delavec = d.Sifra
 WHERE p.Obdobje = :Obdobje');
INSERT INTO RunSQLPost VALUES ('PLACE', 2,
'Insert Into Place (Delavec, Obdobje, Bruto)
Select d.Sifra, :Obdobje, d.Osnova * (1 + d.Minulo / 100.0)
  From Delavci d
 Where d.Izstop Is Null');
INSERT INTO RunSQLPost VALUES ('PLACE', 3,
'UPDATE Place
   SET Neto = Bruto - Prispevki - Akontacija
 WHERE Obdobje = :Obdobje');
INSERT INTO RunSQLPost VALUES ('PLACE', 4,
'select Oddelek, count(*) as Delavcev, avg(p.Bruto) as Povprecje
  from Delavci d
  join Place p on p.Delavec = d.Sifra
 where p.Obdobje = :Obdobje
 group by Oddelek');

INSERT INTO RunSQLPost VALUES ('NABAVA', 1,
'SELECT a.Sifra, a.Naziv, a.MinZaloga - ISNULL(z.Kolicina, 0) AS Naroci, a.Dobavitelj
  FROM Artikli a
  LEFT JOIN Zaloga z ON z.Artikel = a.Sifra
 WHERE ISNULL(z.Kolicina, 0) < a.MinZaloga');
INSERT INTO RunSQLPost VALUES ('NABAVA', 2,
'INSERT INTO Povprasevanja (Dobavitelj, Artikel, Kolicina, Datum)
SELECT a.Dobavitelj, a.Sifra, a.MinZaloga * 2, GETDATE()
  FROM Artikli a
 WHERE a.Sifra IN (SELECT Artikel FROM Zaloga WHERE Kolicina < 0)');
INSERT INTO RunSQLPost VALUES ('NABAVA', 3,
'update Artikli
   set NabavnaCena = c.Cena
  from Artikli
  join Ceniki c on c.Artikel = Artikli.Sifra
 where c.VeljaOd = (select max(VeljaOd) from Ceniki where Artikel = c.Artikel)');

INSERT INTO RunSQLPost VALUES ('POROCILA', 1,
'SELECT YEAR(Datum) AS Leto, MONTH(Datum) AS Mesec, SUM(Znesek) AS Promet
  FROM Racuni
 WHERE Status <> ''STORNO''
 GROUP BY YEAR(Datum), MONTH(Datum)
 ORDER BY Leto, Mesec');
INSERT INTO RunSQLPost VALUES ('POROCILA', 2,
'Select Top 20 a.Naziv, Sum(v.Kolicina) As Prodano
  From Vrstice v
  Join Artikli a On a.Sifra = v.Artikel
  Join Racuni r On r.Stevilka = v.Racun
 Where r.Datum >= DateAdd(month, -1, GetDate())
 Group By a.Naziv
 Order By Prodano Desc');
INSERT INTO RunSQLPost VALUES ('POROCILA', 3,
'SELECT k.Kraj, COUNT(DISTINCT k.Sifra) AS Kupcev, SUM(r.Znesek) AS Promet
  FROM Kupci k
  JOIN Racuni r ON r.Kupec = k.Sifra
 GROUP BY k.Kraj
 ORDER BY Promet DESC

');

INSERT INTO RunSQLPost VALUES ('VZDRZEVANJE', 1,
'DBCC SHRINKFILE (msVelmora_Log, 100)');
INSERT INTO RunSQLPost VALUES ('VZDRZEVANJE', 2,
'UPDATE STATISTICS Racuni WITH FULLSCAN
UPDATE STATISTICS Vrstice WITH FULLSCAN
UPDATE STATISTICS Zaloga WITH FULLSCAN');
INSERT INTO RunSQLPost VALUES ('VZDRZEVANJE', 3,
'delete from Dnevnik
 where Datum < dateadd(month, -6, getdate())');
INSERT INTO RunSQLPost VALUES ('VZDRZEVANJE', 4,
'BACKUP DATABASE msVelmora
   TO DISK = ''D:\Varnostne\msVelmora.bak''
   WITH INIT, NAME = ''msVelmora polna kopija''');

-- Stored texts use Windows line breaks.
UPDATE RunSQLPost SET SQLExp = replace(SQLExp, char(10), char(13, 10));

-- A view and a trigger of the demo's own, whose texts isci-cli --objects searches. Made after
-- the line breaks are changed above, so that the trigger meets none of those updates.
CREATE VIEW ZapiralniKoraki AS
SELECT Kljuc, Poz
  FROM RunSQLPost
 WHERE SQLExp LIKE '%ZAPRTO%';

CREATE TRIGGER RunSQLPost_Poz
BEFORE INSERT ON RunSQLPost
WHEN NEW.Poz < 1
BEGIN
  SELECT RAISE(ABORT, 'Poz se šteje od 1');
END;
