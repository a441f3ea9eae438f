-- Server routines called by the client, outside vexor_mat.
-- Package routines OWNER.PKG.ROUTINE live in the schema OWNER_PKG. Routines that take a
-- number have a double precision twin, because the client binds numbers as floating
-- point; the integer/numeric form is the one that matches the columns and inlines.

SET client_min_messages = warning;

------------------------------------------------------------------------------------------
-- Oracle compatibility the client's statements rely on
------------------------------------------------------------------------------------------

-- "number + date" (e.g. P.ALERTA + OS.DATA_ABERTURA): adds days, as "date + number" does.
CREATE OR REPLACE FUNCTION public.vexor_dias_mais_data(numeric, timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE OR REPLACE FUNCTION public.vexor_dias_mais_data(integer, timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE OR REPLACE FUNCTION public.vexor_dias_mais_data(bigint, timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $2 + $1 * interval '1 day' $$;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+' AND oprleft = 'numeric'::regtype
                    AND oprright = 'timestamp'::regtype) THEN
    CREATE OPERATOR public.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = public.vexor_dias_mais_data);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+' AND oprleft = 'integer'::regtype
                    AND oprright = 'timestamp'::regtype) THEN
    CREATE OPERATOR public.+ (LEFTARG = integer, RIGHTARG = timestamp, FUNCTION = public.vexor_dias_mais_data);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+' AND oprleft = 'bigint'::regtype
                    AND oprright = 'timestamp'::regtype) THEN
    CREATE OPERATOR public.+ (LEFTARG = bigint, RIGHTARG = timestamp, FUNCTION = public.vexor_dias_mais_data);
  END IF;
END
$$;

-- "UPDATE DUAL SET DUMMY = DUMMY" is how the client re-stores a row without changing it;
-- DUAL is a view, so the update is accepted and does nothing.
CREATE OR REPLACE FUNCTION vexor.dual_sem_alteracao() RETURNS trigger
LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;
DROP TRIGGER IF EXISTS dual_sem_alteracao ON oracle.dual;
CREATE TRIGGER dual_sem_alteracao INSTEAD OF UPDATE ON oracle.dual
  FOR EACH ROW EXECUTE FUNCTION vexor.dual_sem_alteracao();

------------------------------------------------------------------------------------------
-- Session: identity, formats, company
------------------------------------------------------------------------------------------

-- The user whose rights apply, in upper case: the login role; after "SET ROLE vexor_user"
-- the session's login rather than the shared role.
CREATE OR REPLACE FUNCTION vexor.usuario_atual() RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT upper(CASE WHEN current_user = 'vexor_user' THEN session_user ELSE current_user END)::varchar
$$;

-- True for a superuser: maintenance and test sessions are not restricted by the rights tables.
CREATE OR REPLACE FUNCTION vexor.usuario_administrador() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = current_user), false)
$$;

-- Session formats: dates are read day-first (dd/mm/yyyy) and written in ISO form, which is
-- what the client parses; Oracle-type dates print as dd/mm/yyyy hh24:mi:ss.
CREATE OR REPLACE FUNCTION vexor.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
  PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
END
$$;

-- Whether the current user may work with a company: 1 yes, 0 no. Granted by a row of
-- vexor.usuario_empresa for the user (or to a superuser). Called per row of company lists.
CREATE OR REPLACE FUNCTION vexor.permissao_empresa(p_codigo_empresa integer) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN vexor.usuario_administrador()
                OR EXISTS (SELECT 1 FROM vexor.usuario_empresa u
                            WHERE u.usuario = vexor.usuario_atual()
                              AND u.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END
$$;
CREATE OR REPLACE FUNCTION vexor.permissao_empresa(p_codigo_empresa double precision) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_codigo_empresa = trunc(p_codigo_empresa)
              THEN vexor.permissao_empresa(p_codigo_empresa::integer) ELSE 0 END
$$;

-- Makes a company the session's current company (a session setting, vexor.empresa).
-- Refused for a company the user may not use.
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.set_empresa(p_codigo_empresa integer) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_codigo_empresa IS NULL THEN
    RAISE EXCEPTION 'Empresa não informada.';
  END IF;
  IF vexor.permissao_empresa(p_codigo_empresa) <> 1 THEN
    RAISE EXCEPTION 'Usuário % não tem permissão para a empresa %.', vexor.usuario_atual(), p_codigo_empresa;
  END IF;
  PERFORM set_config('vexor.empresa', p_codigo_empresa::text, false);
END
$$;
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.set_empresa(p_codigo_empresa numeric) RETURNS void
LANGUAGE sql AS $$ SELECT vexor_pkg_vexor.set_empresa(round(p_codigo_empresa)::integer) $$;
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.set_empresa(p_codigo_empresa double precision) RETURNS void
LANGUAGE sql AS $$ SELECT vexor_pkg_vexor.set_empresa(round(p_codigo_empresa)::integer) $$;

-- The session's current company: the one set with set_empresa; before that, the lowest
-- company code the user may use (null when there is none).
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.get_empresa() RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(current_setting('vexor.empresa', true), '')::integer,
                  (SELECT min(e.codigo_empresa) FROM vexor_fis.empresa e
                    WHERE vexor.permissao_empresa(e.codigo_empresa) = 1))
$$;

------------------------------------------------------------------------------------------
-- Rights
------------------------------------------------------------------------------------------

-- Data rights of the current user, from vexor.permissao_usuario: 1 = not allowed,
-- null = allowed (no row, or the column not set to 1).
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.get_no_insert() RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT CASE WHEN p.no_insert = 1 THEN 1 END FROM vexor.permissao_usuario p
           WHERE p.usuario = vexor.usuario_atual())
$$;
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.get_no_update() RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT CASE WHEN p.no_update = 1 THEN 1 END FROM vexor.permissao_usuario p
           WHERE p.usuario = vexor.usuario_atual())
$$;
CREATE OR REPLACE FUNCTION vexor_pkg_vexor.get_no_delete() RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT CASE WHEN p.no_delete = 1 THEN 1 END FROM vexor.permissao_usuario p
           WHERE p.usuario = vexor.usuario_atual())
$$;

-- Whether the current user may perform an action (e.g. 'print') on a screen (the window's
-- name): 1 granted, 0 not. The most specific row of vexor.permissao_tela decides
-- (screen and action, then screen with '*', then '*' with the action, then '*' and '*');
-- names compare without regard to case. Without any row the action is not granted,
-- except for a superuser.
CREATE OR REPLACE FUNCTION vexor.tem_permissao(p_acao text, p_tela text) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN vexor.usuario_administrador() THEN 1
              ELSE coalesce((SELECT p.permitido
                               FROM vexor.permissao_tela p
                              WHERE p.usuario = vexor.usuario_atual()
                                AND (upper(p.tela) = upper(p_tela) OR p.tela = '*')
                                AND (lower(p.acao) = lower(p_acao) OR p.acao = '*')
                              ORDER BY (p.tela = '*'), (p.acao = '*')
                              LIMIT 1), 0)
         END
$$;

------------------------------------------------------------------------------------------
-- Error messages
------------------------------------------------------------------------------------------

-- Turns the text of a server error into the message a user should read.
--  * Keeps the primary message: drops the lines after it (DETAIL, HINT, CONTEXT, QUERY,
--    LINE n, the caret line, "PL/pgSQL function ... line n at RAISE", ORA-06512 positions)
--    and the prefixes before it ("ERROR:", "ERRO:", "FATAL:", an SQLSTATE code, "ORA-nnnnn:",
--    "SQLSTATE[...]"), so the text a trigger raised comes out as written.
--  * Replaces the standard constraint messages (foreign key on delete and on insert/update,
--    unique, not null, check, value too long, numeric overflow, invalid number or date,
--    deadlock/lock timeout), in their PostgreSQL and Oracle forms, by Portuguese sentences,
--    naming the table or column when the text gives it.
--  * A text that is already readable passes unchanged; null gives null.
CREATE OR REPLACE FUNCTION vexor_pkg_erro.mensagem_erro(p_texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  v_texto    text;
  v_linhas   text[];
  v_linha    text;
  v_msg      text := '';
  v_detalhe  text := '';
  v_antes    text;
  m          text[];
  d          text[];
BEGIN
  IF p_texto IS NULL THEN
    RETURN NULL;
  END IF;
  v_texto := replace(replace(p_texto, E'\r\n', E'\n'), E'\r', E'\n');
  v_linhas := string_to_array(v_texto, E'\n');

  -- Primary message: the lines up to the first line of detail or position.
  FOREACH v_linha IN ARRAY v_linhas LOOP
    IF v_linha ~* '^\s*(DETAIL|DETALHE|HINT|DICA|CONTEXT|CONTEXTO|QUERY|CONSULTA|STATEMENT|COMANDO|LOCATION|LOCAL|WHERE|ONDE)\s*:' THEN
      EXIT WHEN v_msg <> '';
      CONTINUE;
    END IF;
    EXIT WHEN v_msg <> '' AND (v_linha ~* '^\s*(LINE|LINHA) \d+\s*:'
                               OR v_linha ~ '^\s*\^\s*$'
                               OR v_linha ~* '^\s*PL/pgSQL function'
                               OR v_linha ~* '^\s*SQL (statement|function)'
                               OR v_linha ~ '^\s*ORA-(06512|04088|06510)\M');
    CONTINUE WHEN v_msg = '' AND btrim(v_linha) = '';
    v_msg := v_msg || CASE WHEN v_msg = '' THEN '' ELSE E'\n' END || v_linha;
  END LOOP;
  -- Detail lines, wherever they stand, for the mapping below.
  FOREACH v_linha IN ARRAY v_linhas LOOP
    IF v_linha ~* '^\s*(DETAIL|DETALHE)\s*:' THEN
      v_detalhe := v_detalhe || regexp_replace(v_linha, '^\s*\w+\s*:\s*', '') || E'\n';
    END IF;
  END LOOP;

  -- Prefixes, possibly several in a row ("ERROR:  P0001: ...", "ORA-20001: ...").
  LOOP
    v_antes := v_msg;
    v_msg := regexp_replace(v_msg, '^\s*(ERROR|ERRO|FATAL|PANIC|WARNING|AVISO|EXCEPTION)\s*:\s*', '', 'i');
    v_msg := regexp_replace(v_msg, '^\s*ORA-\d{5}\s*:\s*', '');
    v_msg := regexp_replace(v_msg, '^\s*SQLSTATE\s*\[?\s*[0-9A-Z]{5}\s*\]?\s*:?\s*', '', 'i');
    v_msg := regexp_replace(v_msg, '^\s*[0-9A-Z]{5}\s*:\s+', '');
    EXIT WHEN v_msg = v_antes;
  END LOOP;
  v_msg := btrim(v_msg, E' \t\n');

  -- Constraint and conversion messages.
  m := regexp_match(v_msg, 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"', 'i');
  IF m IS NOT NULL THEN
    RETURN 'Registro não pode ser excluído: está sendo utilizado por outros registros.'
           || E'\nTabela: ' || upper(m[3]);
  END IF;
  m := regexp_match(v_texto, 'ORA-02292[^(]*\(([^)]+)\)');
  IF m IS NOT NULL THEN
    RETURN 'Registro não pode ser excluído: está sendo utilizado por outros registros.';
  END IF;

  m := regexp_match(v_msg, 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"', 'i');
  IF m IS NOT NULL THEN
    d := regexp_match(v_detalhe, 'Key \((.+?)\)=\((.*?)\) is not present in table "([^"]+?)"', 'i');
    IF d IS NOT NULL THEN
      RETURN 'Registro não pode ser gravado: o valor ' || d[2] || ' informado em ' || upper(d[1])
             || ' não está cadastrado (tabela ' || upper(d[3]) || ').';
    END IF;
    RETURN 'Registro não pode ser gravado: um valor informado não está cadastrado (tabela '
           || upper(m[1]) || ').';
  END IF;
  IF v_texto ~ 'ORA-02291' THEN
    RETURN 'Registro não pode ser gravado: um valor informado não está cadastrado.';
  END IF;

  m := regexp_match(v_msg, 'duplicate key value violates unique constraint "([^"]+)"', 'i');
  IF m IS NOT NULL THEN
    d := regexp_match(v_detalhe, 'Key \((.+?)\)=\((.*?)\) already exists', 'i');
    IF d IS NOT NULL THEN
      RETURN 'Registro já cadastrado: já existe um registro com ' || upper(d[1]) || ' = ' || d[2] || '.';
    END IF;
    RETURN 'Registro já cadastrado: já existe um registro com os mesmos dados.';
  END IF;
  IF v_texto ~ 'ORA-00001' THEN
    RETURN 'Registro já cadastrado: já existe um registro com os mesmos dados.';
  END IF;

  m := regexp_match(v_msg, 'null value in column "([^"]+)"(?: of relation "([^"]+)")? violates not-null constraint', 'i');
  IF m IS NOT NULL THEN
    RETURN 'Campo obrigatório não informado: ' || upper(m[1])
           || coalesce(' (tabela ' || upper(m[2]) || ')', '') || '.';
  END IF;
  m := regexp_match(v_texto, 'ORA-01400[^(]*\("[^"]*"\."([^"]*)"\."([^"]*)"\)');
  IF m IS NOT NULL THEN
    RETURN 'Campo obrigatório não informado: ' || upper(m[2]) || ' (tabela ' || upper(m[1]) || ').';
  END IF;

  m := regexp_match(v_msg, 'new row for relation "([^"]+)" violates check constraint "([^"]+)"', 'i');
  IF m IS NOT NULL THEN
    RETURN 'Valor inválido: o registro não atende à regra ' || m[2] || ' (tabela ' || upper(m[1]) || ').';
  END IF;
  IF v_texto ~ 'ORA-02290' THEN
    RETURN 'Valor inválido: o registro não atende a uma regra da tabela.';
  END IF;

  m := regexp_match(v_msg, 'value too long for type character(?: varying)?\((\d+)\)', 'i');
  IF m IS NOT NULL THEN
    RETURN 'Texto maior que o permitido: o campo aceita no máximo ' || m[1] || ' caracteres.';
  END IF;
  m := regexp_match(v_texto, 'ORA-12899[^(]*\(actual: (\d+), maximum: (\d+)\)');
  IF m IS NOT NULL THEN
    RETURN 'Texto maior que o permitido: o campo aceita no máximo ' || m[2] || ' caracteres.';
  END IF;

  IF v_msg ~* '^numeric field overflow' OR v_msg ~* 'out of range for type (integer|bigint|smallint|numeric)'
     OR v_texto ~ 'ORA-01438' THEN
    RETURN 'Número maior que o permitido para o campo.';
  END IF;

  m := regexp_match(v_msg, 'invalid input syntax for (?:type )?(\w[\w ]*): "(.*)"', 'i');
  IF m IS NOT NULL THEN
    RETURN 'Valor inválido: "' || m[2] || '".';
  END IF;
  m := regexp_match(v_msg, 'date/time field value out of range: "(.*)"', 'i');
  IF m IS NOT NULL THEN
    RETURN 'Data inválida: "' || m[1] || '".';
  END IF;

  IF v_msg ~* '^deadlock detected' OR v_msg ~* 'lock timeout' OR v_msg ~* 'could not obtain lock'
     OR v_msg ~* 'could not serialize access' THEN
    RETURN 'Registro em uso por outro usuário. Tente novamente.';
  END IF;

  IF v_msg = '' THEN
    RETURN btrim(p_texto);
  END IF;
  RETURN v_msg;
END
$$;

------------------------------------------------------------------------------------------
-- Accounting inconsistencies
------------------------------------------------------------------------------------------

-- Called by an accounting posting that finds an inconsistency: notes it for the session as
-- pending. When the posting is then rejected (its error carries "CTB_ONLINE"), the client
-- calls grava_inconsistencia. The note must be written where the rejection does not undo
-- it (a posting that validates first and commits its notes before failing).
CREATE OR REPLACE FUNCTION vexor_fis_pkg_inconsistencia_contabil.registra_inconsistencia(
    p_codigo_empresa integer, p_data timestamp, p_chave text, p_especie text,
    p_documento text, p_descricao_erro text)
RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  INSERT INTO vexor_fis.inconsistencia_contabilizacao_sessao
         (pendente, codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (1, p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro)
$$;

-- These three run with the owner's rights (the table behind the session's view is not
-- open to users) and touch only the calling session's rows.

-- Records the inconsistencies of the session's rejected posting: its pending notes become
-- rows of VEXOR_FIS.INCONSISTENCIA_CONTABILIZACAO (the session's view) for the report.
CREATE OR REPLACE FUNCTION vexor_fis_pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  UPDATE vexor_fis.inconsistencia_contabilizacao_sessao
     SET pendente = 0
   WHERE sessao = vexor.id_sessao() AND pendente = 1
$$;

-- Clears the session's inconsistencies, recorded and pending.
CREATE OR REPLACE FUNCTION vexor_fis_pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  DELETE FROM vexor_fis.inconsistencia_contabilizacao_sessao WHERE sessao = vexor.id_sessao()
$$;

-- Number of sub-accounts of an accounting account (0 = a leaf, where postings go).
CREATE OR REPLACE FUNCTION vexor_fis_pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil integer) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT count(*)::integer FROM vexor_fis.conta_contabil c
           WHERE c.codigo_conta_pai = p_codigo_conta_contabil)
$$;
CREATE OR REPLACE FUNCTION vexor_fis_pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil double precision) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT vexor_fis_pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil::integer)
$$;

------------------------------------------------------------------------------------------
-- Service orders
------------------------------------------------------------------------------------------

-- Situation of an order by its key, one letter N/A/P/E/F; the columns that decide are
-- DATA_ENCERRAMENTO (E), PRE_ENCERRADO = '1' (P), NORMAL_FIXA = 'F' (F) and
-- CODIGO_RESPONSAVEL_MANUTENCAO (null: N, else A), in that order of precedence
-- (vexor_man.situacao_ordem). One primary-key read per call, a few microseconds, so a
-- 100 000-row list pays well under a second for it. Null for an unknown key.
CREATE OR REPLACE FUNCTION vexor_man.situacao_os(p_sequencial_ordem_servico integer) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT vexor_man.situacao_ordem(o.data_encerramento, o.pre_encerrado, o.normal_fixa,
                                          o.codigo_responsavel_manutencao)
            FROM vexor_man.ordem_servico o
           WHERE o.sequencial_ordem_servico = p_sequencial_ordem_servico)
$$;
CREATE OR REPLACE FUNCTION vexor_man.situacao_os(p_sequencial_ordem_servico double precision) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT vexor_man.situacao_os(p_sequencial_ordem_servico::integer)
$$;

-- The labour planned for an order as one text: the names in the order they were added,
-- each with its estimated time, separated by ", " (e.g. "MECÂNICO 02:00, ELETRICISTA 01:30").
-- Null when the order has no labour.
CREATE OR REPLACE FUNCTION vexor_man_pkg_ordem_servico.concatena_mao_obra(p_sequencial_ordem_servico integer) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT string_agg(mo.mao_de_obra
                            || coalesce(' ' || to_char(mo.tempo_estimado, 'HH24:MI'), ''),
                            ', ' ORDER BY mo.id_ordem_serv_mao_obra)
            FROM vexor_man.ordem_serv_mao_obra mo
           WHERE mo.sequencial_ordem_servico = p_sequencial_ordem_servico)::varchar
$$;
CREATE OR REPLACE FUNCTION vexor_man_pkg_ordem_servico.concatena_mao_obra(p_sequencial_ordem_servico double precision) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT vexor_man_pkg_ordem_servico.concatena_mao_obra(p_sequencial_ordem_servico::integer)
$$;

------------------------------------------------------------------------------------------
-- Hours
------------------------------------------------------------------------------------------

-- A number of hours (1.5 = an hour and a half) as an hours-and-minutes number: the whole
-- hours plus the minutes as hundredths, so 1.5 gives 1.30 and 0.75 gives 0.45. Minutes are
-- rounded to the nearest whole minute.
CREATE OR REPLACE FUNCTION vexor.retorna_numero_hora(p_horas numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT round(sign(p_horas) * (trunc(round(abs(p_horas) * 60) / 60)
                                + mod(round(abs(p_horas) * 60), 60) / 100), 2)
$$;
CREATE OR REPLACE FUNCTION vexor.retorna_numero_hora(p_horas double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT vexor.retorna_numero_hora(p_horas::numeric) $$;

-- A number of hours as a date-time whose time of day is that duration (today at 01:30:00
-- for 1.5), the form in which durations are stored and formatted with 'HH24:MI'.
-- 24 hours or more run into the following days.
CREATE OR REPLACE FUNCTION vexor.transforma_numero_hora(p_horas numeric) RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (date_trunc('day', localtimestamp(0)) + round(p_horas * 60) * interval '1 minute')::timestamp(0)
$$;
CREATE OR REPLACE FUNCTION vexor.transforma_numero_hora(p_horas double precision) RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT vexor.transforma_numero_hora(p_horas::numeric) $$;

-- The time of day of a stored duration (a labour row's TEMPO_ESTIMADO) in whole minutes:
-- 02:15 gives 135. Seconds are ignored; null gives null.
CREATE OR REPLACE FUNCTION vexor.transforma_hora_minuto(p_hora timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT (extract(hour FROM p_hora) * 60 + extract(minute FROM p_hora))::numeric
$$;

------------------------------------------------------------------------------------------
-- Texts and descriptions
------------------------------------------------------------------------------------------

-- The number a text consists of, or null when it is not just a number: blanks around it,
-- an optional sign, digits and at most one decimal separator ("," or ".") are allowed.
-- "07" gives 7, "1,5" gives 1.5; "2a", "" and "1.2.3" give null.
CREATE OR REPLACE FUNCTION vexor.so_numero(p_texto text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN btrim(p_texto) ~ '^[+-]?(\d+([.,]\d*)?|[.,]\d+)$'
              THEN replace(btrim(p_texto), ',', '.')::numeric END
$$;

-- Description of a fleet vehicle/equipment by its code; null for an unknown code.
CREATE OR REPLACE FUNCTION vexor_fro.descricao_equipamento(p_codigo_equipamento integer) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (SELECT e.descricao FROM vexor_fro.equipamento e
           WHERE e.codigo_equipamento = p_codigo_equipamento)::varchar
$$;
CREATE OR REPLACE FUNCTION vexor_fro.descricao_equipamento(p_codigo_equipamento double precision) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT vexor_fro.descricao_equipamento(p_codigo_equipamento::integer)
$$;
