-- Server routines of the materials schema: stock, reservations, average cost,
-- consumption, unit conversion, consumption quotas and purchase figures.
--
-- Numeric arguments are double precision on purpose: callers bind integers,
-- numerics, doubles or untyped parameters and pass table columns of several
-- types; all of them convert to double implicitly. Inside, codes are cast back
-- to bigint so the lookups use the indexes.
-- Dates: a movement belongs to the day of its data_saldo; "up to a date" means
-- up to the end of that day, so trunc(sysdate) and sysdate give the same stock.

set client_min_messages = warning;

create schema if not exists vexor_mat_pkg_requisicao_reservado;
create schema if not exists vexor_mat_pkg_conta_corrente_estoque;
create schema if not exists vexor_mat_pkg_cota_consumo;
create schema if not exists vexor_mat_pkg_solicitacao_compra;
create schema if not exists vexor_mat_pkg_ordem_compra;

-- Physical stock of a material in a warehouse at the end of the given day:
-- entries less issues of vexor_mat.conta_corrente_estoque, read as the kept
-- balances of the months before that day's month (vexor_mat.saldo_estoque_mes)
-- plus those of its days up to that day (vexor_mat.saldo_estoque_dia). No
-- movement gives 0; a null date means "everything booked".
create or replace function vexor_mat.estoque_atual_almoxarifado(
  p_material double precision, p_almoxarifado double precision, p_data timestamp)
returns numeric language sql stable parallel safe as $$
  select coalesce((select sum(s.quantidade)
                     from vexor_mat.saldo_estoque_mes s
                    where s.codigo_material = p_material::bigint
                      and s.codigo_almoxarifado = p_almoxarifado::bigint
                      and s.mes < date_trunc('month', coalesce(p_data, 'infinity'::timestamp))), 0)
       + coalesce((select sum(d.quantidade)
                     from vexor_mat.saldo_estoque_dia d
                    where d.codigo_material = p_material::bigint
                      and d.codigo_almoxarifado = p_almoxarifado::bigint
                      and d.dia >= date_trunc('month', p_data)
                      and d.dia <= date_trunc('day', p_data)), 0)
$$;

-- Available balance: physical stock (estoque_atual_almoxarifado) less the
-- reservations of vexor_mat.requisicao_reservado for that material and
-- warehouse. With a requisition year and number, that requisition's own
-- reservations are not subtracted (the stock check of an item being saved).
create or replace function vexor_mat_pkg_requisicao_reservado.saldo_disponivel(
  p_material double precision, p_almoxarifado double precision, p_data timestamp,
  p_ano_requisicao double precision default null, p_numero_requisicao double precision default null)
returns numeric language sql stable parallel safe as $$
  select vexor_mat.estoque_atual_almoxarifado(p_material, p_almoxarifado, p_data)
       - coalesce((select sum(r.quantidade)
                     from vexor_mat.requisicao_reservado r
                    where r.codigo_material = p_material::bigint
                      and r.codigo_almoxarifado = p_almoxarifado::bigint
                      and (p_ano_requisicao is null or p_numero_requisicao is null
                           or r.ano_requisicao <> p_ano_requisicao::integer
                           or r.numero_requisicao <> p_numero_requisicao::bigint)), 0)
$$;

-- Reserved quantity of a material in a warehouse (all requisitions).
create or replace function vexor_mat_pkg_requisicao_reservado.reservado(
  p_material double precision, p_almoxarifado double precision)
returns numeric language sql stable parallel safe as $$
  select coalesce(sum(r.quantidade), 0)
    from vexor_mat.requisicao_reservado r
   where r.codigo_material = p_material::bigint
     and r.codigo_almoxarifado = p_almoxarifado::bigint
$$;

-- 1 when the material's stock may go negative (vexor_mat.material
-- .permite_estoque_negativo), else 0; an unknown material gives 0.
create or replace function vexor_mat.permite_estoque_negativo(p_material double precision)
returns integer language sql stable parallel safe as $$
  select coalesce((select m.permite_estoque_negativo::integer
                     from vexor_mat.material m
                    where m.codigo_material = p_material::bigint), 0)
$$;

-- The average unit cost, vexor_mat.custo_medio, answers from a kept figure:
-- see 62_custo_medio_mat.sql.

-- Quantity of a material issued to requisitions (especie 'REQ', operacao 'S'
-- of vexor_mat.conta_corrente_estoque) from the first day to the end of the
-- last day, in the company's warehouses (company 0 or null = all). 0 when none.
create or replace function vexor_mat.saidas(
  p_material double precision, p_data_inicial timestamp, p_data_final timestamp,
  p_empresa double precision)
returns numeric language sql stable parallel safe as $$
  select coalesce(sum(c.quantidade), 0)
    from vexor_mat.conta_corrente_estoque c
    join vexor_mat.almoxarifado a on a.codigo_almoxarifado = c.codigo_almoxarifado
   where c.codigo_material = p_material::bigint
     and c.operacao = 'S'
     and c.especie = 'REQ'
     and c.data_saldo >= date_trunc('day', p_data_inicial)
     and c.data_saldo < date_trunc('day', p_data_final) + interval '1 day'
     and (coalesce(p_empresa, 0) = 0 or a.codigo_empresa = p_empresa::bigint)
$$;

-- Average weekly consumption of a material, all companies: the requisition
-- issues (saidas) of the twelve weeks ending with the given day, divided by 12.
create or replace function vexor_mat.consumo_medio(p_material double precision, p_data timestamp)
returns numeric language sql stable parallel safe as $$
  select round(vexor_mat.saidas(p_material,
                                date_trunc('day', p_data) - interval '83 days',
                                p_data, 0) / 12, 5)
$$;

-- A quantity typed in a unit, converted to the material's own unit:
-- the material's unit has factor 1, its vexor_mat.unidade_equivalente units
-- their fator_conversao, its vexor_ven.produto unit the product's
-- quantidade_caixa (quantity * factor = quantity in the material's unit).
-- Returns a set: one row with the converted quantity (5 decimals), or NO ROW
-- when the unit is not one of the material's units, so that
-- "select ... quantidade_convertida(...) from dual" yields no row then.
-- Units are compared in upper case without surrounding blanks.
create or replace function vexor_mat_pkg_conta_corrente_estoque.quantidade_convertida(
  p_material double precision, p_quantidade double precision, p_unidade text)
returns setof numeric language sql stable parallel safe rows 1 as $$
  select round(p_quantidade::numeric * u.fator, 5)
    from (select 1 prioridade, 1::numeric fator
            from vexor_mat.material m
           where m.codigo_material = p_material::bigint
             and upper(m.codigo_unidade_medida) = upper(trim(p_unidade))
          union all
          select 2, e.fator_conversao
            from vexor_mat.unidade_equivalente e
           where e.codigo_material = p_material::bigint
             and upper(e.codigo_unidade_medida) = upper(trim(p_unidade))
          union all
          select 3, p.quantidade_caixa::numeric
            from vexor_ven.produto p
           where p.codigo_material = p_material::bigint
             and upper(p.codigo_unidade_medida) = upper(trim(p_unidade))
             and p.quantidade_caixa > 0) u
   order by u.prioridade
   limit 1
$$;

-- Consumption quotas -------------------------------------------------------

-- First month of the quota period of type p_tipo_cota that contains p_mes:
-- M the month, B two months from an odd month, T quarters from 1/4/7/10,
-- S halves from 1 and 7, A the year. Another type gives the month itself.
create or replace function vexor_mat_pkg_cota_consumo.mes_inicial(p_tipo_cota text, p_mes double precision)
returns integer language sql immutable parallel safe as $$
  select case upper(p_tipo_cota)
           when 'M' then p_mes::integer
           when 'B' then p_mes::integer - (p_mes::integer + 1) % 2
           when 'T' then p_mes::integer - (p_mes::integer - 1) % 3
           when 'S' then case when p_mes::integer <= 6 then 1 else 7 end
           when 'A' then 1
           else p_mes::integer
         end
$$;

-- Quota of a material for a cost object in the company and year
-- (vexor_mat.cota_consumo.quantidade, per period of its tipo_cota);
-- null when there is no quota row. The month plays no part.
create or replace function vexor_mat_pkg_cota_consumo.cota(
  p_empresa double precision, p_objeto_custo double precision, p_material double precision,
  p_ano double precision, p_mes double precision)
returns numeric language sql stable parallel safe as $$
  select c.quantidade
    from vexor_mat.cota_consumo c
   where c.codigo_empresa = p_empresa::bigint
     and c.codigo_objeto_custo = p_objeto_custo::bigint
     and c.codigo_material = p_material::bigint
     and c.ano = p_ano::integer
$$;

-- Quantity consumed against the quota: requisition issues (especie 'REQ',
-- operacao 'S') for the cost object and material in the company's warehouses,
-- from the first month of the quota period containing p_mes to p_mes of the
-- year, read from the kept monthly consumption (vexor_mat.consumo_objeto_custo_mes).
-- Null when there is no quota row, else at least 0.
create or replace function vexor_mat_pkg_cota_consumo.consumido(
  p_empresa double precision, p_objeto_custo double precision, p_material double precision,
  p_ano double precision, p_mes double precision)
returns numeric language sql stable parallel safe as $$
  select (select coalesce(sum(k.quantidade), 0)
            from vexor_mat.consumo_objeto_custo_mes k
            join vexor_mat.almoxarifado a on a.codigo_almoxarifado = k.codigo_almoxarifado
           where k.codigo_objeto_custo = c.codigo_objeto_custo
             and k.codigo_material = c.codigo_material
             and a.codigo_empresa = c.codigo_empresa
             and k.mes >= make_date(c.ano, vexor_mat_pkg_cota_consumo.mes_inicial(c.tipo_cota, p_mes), 1)
             and k.mes <= make_date(c.ano, p_mes::integer, 1))
    from vexor_mat.cota_consumo c
   where c.codigo_empresa = p_empresa::bigint
     and c.codigo_objeto_custo = p_objeto_custo::bigint
     and c.codigo_material = p_material::bigint
     and c.ano = p_ano::integer
$$;

-- Quantity requested but not yet withdrawn: reservations
-- (vexor_mat.requisicao_reservado) of items (vexor_mat.item_requisicao) for
-- the cost object and material, in the company's warehouses, of requisitions
-- dated in the quota period containing p_mes. With a requisition year and
-- number, that requisition's own item is left out (the check of the item being
-- saved). Null when there is no quota row.
create or replace function vexor_mat_pkg_cota_consumo.requisitado(
  p_empresa double precision, p_objeto_custo double precision, p_material double precision,
  p_ano double precision, p_mes double precision,
  p_ano_requisicao double precision default null, p_numero_requisicao double precision default null)
returns numeric language sql stable parallel safe as $$
  select (select coalesce(sum(r.quantidade), 0)
            from vexor_mat.requisicao_reservado r
            join vexor_mat.item_requisicao i
              on i.ano_requisicao = r.ano_requisicao
             and i.numero_requisicao = r.numero_requisicao
             and i.codigo_material = r.codigo_material
            join vexor_mat.requisicao re
              on re.ano_requisicao = r.ano_requisicao
             and re.numero_requisicao = r.numero_requisicao
            join vexor_mat.almoxarifado a on a.codigo_almoxarifado = r.codigo_almoxarifado
           where r.codigo_material = c.codigo_material
             and i.codigo_objeto_custo = c.codigo_objeto_custo
             and a.codigo_empresa = c.codigo_empresa
             and re.data >= make_date(c.ano, vexor_mat_pkg_cota_consumo.mes_inicial(c.tipo_cota, p_mes), 1)
             and re.data < make_date(c.ano, p_mes::integer, 1) + interval '1 month'
             and (p_ano_requisicao is null or p_numero_requisicao is null
                  or r.ano_requisicao <> p_ano_requisicao::integer
                  or r.numero_requisicao <> p_numero_requisicao::bigint))
    from vexor_mat.cota_consumo c
   where c.codigo_empresa = p_empresa::bigint
     and c.codigo_objeto_custo = p_objeto_custo::bigint
     and c.codigo_material = p_material::bigint
     and c.ano = p_ano::integer
$$;

-- Quota still available: cota - consumido - requisitado; null when there is
-- no quota row. A requisition year and number leave that requisition's own
-- item out of requisitado.
create or replace function vexor_mat_pkg_cota_consumo.saldo_disponivel(
  p_empresa double precision, p_objeto_custo double precision, p_material double precision,
  p_ano double precision, p_mes double precision,
  p_ano_requisicao double precision default null, p_numero_requisicao double precision default null)
returns numeric language sql stable parallel safe as $$
  select vexor_mat_pkg_cota_consumo.cota(p_empresa, p_objeto_custo, p_material, p_ano, p_mes)
       - vexor_mat_pkg_cota_consumo.consumido(p_empresa, p_objeto_custo, p_material, p_ano, p_mes)
       - vexor_mat_pkg_cota_consumo.requisitado(p_empresa, p_objeto_custo, p_material, p_ano, p_mes,
                                                p_ano_requisicao, p_numero_requisicao)
$$;

-- Purchase figures -----------------------------------------------------------

-- Unit price of the latest purchase of the material (vexor_mat.item_entrada of
-- the newest vexor_mat.nota_entrada entered up to the end of the given day) in
-- the company (0 or null = all); null when never bought.
create or replace function vexor_mat_pkg_solicitacao_compra.valor_ultima_compra(
  p_material double precision, p_data timestamp, p_empresa double precision)
returns numeric language sql stable parallel safe as $$
  select i.valor_unitario
    from vexor_mat.item_entrada i
    join vexor_mat.nota_entrada n on n.sequencial_nota_entrada = i.sequencial_nota_entrada
   where i.codigo_material = p_material::bigint
     and n.data_entrada < date_trunc('day', coalesce(p_data, 'infinity'::timestamp)) + interval '1 day'
     and (coalesce(p_empresa, 0) = 0 or n.codigo_empresa = p_empresa::bigint)
   order by n.data_entrada desc, n.sequencial_nota_entrada desc
   limit 1
$$;

-- Average monthly consumption over the three whole months before the month of
-- the given date: requisition issues (saidas) of the company / 3.
create or replace function vexor_mat_pkg_solicitacao_compra.consumo_medio_trimestre(
  p_material double precision, p_data timestamp, p_empresa double precision)
returns numeric language sql stable parallel safe as $$
  select round(vexor_mat.saidas(p_material,
                                date_trunc('month', p_data) - interval '3 months',
                                date_trunc('month', p_data) - interval '1 day',
                                p_empresa) / 3, 5)
$$;

-- Quantity of the material in other pending purchase requests
-- (vexor_mat.solicitacao_compra): approved or waiting ('S', 'P'), not taken
-- into a purchase item, dated up to the end of the given day, not written off
-- by then, whose purchase process has no purchase order
-- (vexor_mat.ordem_compra); company and warehouse 0 or null = any; the request
-- p_ano/p_numero itself is left out. 0 when none.
create or replace function vexor_mat_pkg_solicitacao_compra.quantidade_solicitacao(
  p_material double precision, p_almoxarifado double precision, p_empresa double precision,
  p_data timestamp, p_ano double precision, p_numero double precision)
returns numeric language sql stable parallel safe as $$
  select coalesce(sum(s.quantidade), 0)
    from vexor_mat.solicitacao_compra s
   where s.codigo_material = p_material::bigint
     and s.aprovado in ('S', 'P')
     and s.id_item_compra is null
     and s.data < date_trunc('day', coalesce(p_data, 'infinity'::timestamp)) + interval '1 day'
     and (s.data_baixa is null
          or s.data_baixa >= date_trunc('day', coalesce(p_data, 'infinity'::timestamp)) + interval '1 day')
     and (coalesce(p_empresa, 0) = 0 or s.codigo_empresa = p_empresa::bigint)
     and (coalesce(p_almoxarifado, 0) = 0 or s.codigo_almoxarifado = p_almoxarifado::bigint)
     and (p_ano is null or p_numero is null
          or s.ano_solicitacao <> p_ano::integer or s.numero_solicitacao <> p_numero::bigint)
     and not exists (select 1
                       from vexor_mat.ordem_compra o
                      where o.ano_ordem_compra = s.ano_processo
                        and o.numero_ordem_compra = s.numero_processo)
$$;

-- Quantity of the material still to be received on open purchase orders
-- (vexor_mat.ordem_compra situacao 'A', vexor_mat.item_ordem_compra quantity
-- less received) of the company (0 or null = all). 0 when none.
create or replace function vexor_mat_pkg_ordem_compra.quantidade_pendente(
  p_material double precision, p_empresa double precision)
returns numeric language sql stable parallel safe as $$
  select coalesce(sum(greatest(i.quantidade - i.quantidade_recebida, 0)), 0)
    from vexor_mat.item_ordem_compra i
    join vexor_mat.ordem_compra o
      on o.ano_ordem_compra = i.ano_ordem_compra
     and o.numero_ordem_compra = i.numero_ordem_compra
   where i.codigo_material = p_material::bigint
     and o.situacao = 'A'
     and (coalesce(p_empresa, 0) = 0 or o.codigo_empresa = p_empresa::bigint)
$$;
